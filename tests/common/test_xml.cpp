#include "AppError.h"
#include "basShared.h"
#include "basXML.h"
#include "clsStringBuffer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <atomic>
#include <functional>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const QString kProlog = QStringLiteral("<?xml version=\"1.0\"?>\n");

// Wraps field markup in a record element and parses it.
XmlDocumentPtr parseRecord(const QString &fields, const QString &recordAttributes = QString())
{
    return LoadXmlDocumentFromText(kProlog + QStringLiteral("<rec") + recordAttributes + QStringLiteral(">") + fields +
                                   QStringLiteral("</rec>"));
}

// A strict XML 1.0 reader, independent of the DOM the program reads with (which
// tolerates characters the standard forbids).
bool isWellFormed(const QString &xml, QString *error = nullptr)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    if (error)
        *error = reader.errorString();
    return !reader.hasError();
}

// Sets the locale's decimal separator for one test and puts the old one back.
class DecimalSeparator {
public:
    explicit DecimalSeparator(const QString &sep) : mSaved(gStrDecimalSep) { gStrDecimalSep = sep; }
    ~DecimalSeparator() { gStrDecimalSep = mSaved; }

private:
    QString mSaved;
};

std::string show(const QString &s) { return s.toStdString(); }

QByteArray utf16le(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------
// Escaping

TEST(XmlEscape, ReplacesMarkupCharactersAndLineBreaksAndDropsForbiddenOnes)
{
    struct Case {
        const char *what;
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"plain text is unchanged", "Leq 85 dB(A)", "Leq 85 dB(A)"},
        {"each special character", "&'\"/<>|", "&amp;&#39;&quot;&#47;&lt;&gt;&#124;"},
        {"an entity in the text is protected, not kept", "a&lt;b", "a&amp;lt;b"},
        {"CR LF is two references", "a\r\nb", "a&#13;&#10;b"},
        {"LF", "a\nb", "a&#10;b"},
        {"LF CR", "a\n\rb", "a&#10;&#13;b"},
        {"tab", "a\tb", "a&#9;b"},
        {"blanks stay", "  a  b  ", "  a  b  "},
        {"C0 controls are dropped", QString("A") + QChar(0x01) + "B" + QChar(0x1F) + QChar(0x00) + "C", "ABC"},
        {"U+FFFE and U+FFFF are dropped", QString("x") + QChar(0xFFFE) + QChar(0xFFFF) + "y", "xy"},
        {"other characters stay", QString::fromUtf8("µ € ü 日本"), QString::fromUtf8("µ € ü 日本")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlEscape(c.in), c.out) << c.what;
}

TEST(XmlUnescape, ResolvesTheWritersEntitiesAmpersandLast)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"&amp;&#39;&quot;&#47;&lt;&gt;&#124;", "&'\"/<>|"},
        {"a&#9;b&#13;&#10;c&#10;d&#13;e", "a\tb\r\nc\nd\re"},
        {"&amp;#9;&#1;", "&#9;&#1;"},
        {"a&amp;lt;b", "a&lt;b"},         // "&amp;" last: no second round
        {"&amp;amp;", "&amp;"},
        {"&amp;#39;", "&#39;"},
        {"a & b", "a & b"},                // a bare ampersand stays
        {"&apos;&#38;&nbsp;&", "&apos;&#38;&nbsp;&"},   // other entities are not the writers'
        {"&lt", "&lt"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlUnescape(c.in), c.out) << show(c.in);
}

TEST(XmlEscape, UnescapeGivesBackAnyText)
{
    const QString texts[] = {
        "", "&", "&amp;", "a&lt;b", "&&;;&#", "'\"&/<>|", "&#39;&quot;&#47;&#124;", "x&amp;lt;y&gt;",
        QString::fromUtf8("Kalibrator µ-Pegel € \t Ende"), "a\r\nb\rc\nd", "&#9;&#10;&#13;",
    };
    for (const QString &t : texts)
        EXPECT_EQ(XmlUnescape(XmlEscape(t)), t) << show(t);
}

// ---------------------------------------------------------------------------
// Writers

TEST(XmlWriters, StringsAreLeftOutWhenDefault)
{
    struct Case {
        QString name;
        QString value;
        QString tag;    // SetTagString
        QString attr;   // SetAttrString
    };
    const Case cases[] = {
        {"note", "", "", ""},
        {"note", "x", "<note>x</note>", " note=\"x\""},
        {"note", "00:00:00", "<note>00:00:00</note>", " note=\"00:00:00\""},
        // Names containing "time": an empty value is written, midnight is left out.
        {"stime", "", "<stime></stime>", " stime=\"\""},
        {"stime", "00:00:00", "", ""},
        {"runtime-end", "01:02:03", "<runtime-end>01:02:03</runtime-end>", " runtime-end=\"01:02:03\""},
        // "stm" and "StartTime" do not contain the lower-case "time".
        {"stm", "00:00:00", "<stm>00:00:00</stm>", " stm=\"00:00:00\""},
        {"StartTime", "", "", ""},
        {"StartTime", "00:00:00", "<StartTime>00:00:00</StartTime>", " StartTime=\"00:00:00\""},
        {"note", "a\"b<c", "<note>a&quot;b&lt;c</note>", " note=\"a&quot;b&lt;c\""},
        // Blanks alone: an element's first is a reference, or a parser drops them.
        {"note", " ", "<note>&#32;</note>", " note=\" \""},
        {"note", "  ", "<note>&#32; </note>", " note=\"  \""},
        {"note", "\t", "<note>&#9;</note>", " note=\"&#9;\""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SetTagString(c.name, c.value), c.tag) << show(c.name) << " = " << show(c.value);
        EXPECT_EQ(SetAttrString(c.name, c.value), c.attr) << show(c.name) << " = " << show(c.value);
    }
}

TEST(XmlWriters, NumbersAndBooleans)
{
    struct Case {
        QString written;
        QString expected;
    };
    const Case cases[] = {
        {SetTagInteger("n", 0), ""},
        {SetTagInteger("n", -5), "<n>-5</n>"},
        {SetTagInteger("n", 32767), "<n>32767</n>"},
        {SetTagInteger("n", -32768), "<n>-32768</n>"},
        {SetTagLong("n", 0), ""},
        {SetTagLong("n", 2147483647), "<n>2147483647</n>"},
        {SetTagLong("n", -2147483647 - 1), "<n>-2147483648</n>"},
        {SetTagBoolean("b", true), "<b>-1</b>"},
        {SetTagBoolean("b", false), ""},
        {SetTagSingle("f", 0.0f), ""},
        {SetTagSingle("f", -0.0f), ""},
        {SetTagSingle("f", 85.25f), "<f>85.25</f>"},
        {SetTagSingle("f", -0.5f), "<f>-0.5</f>"},
        {SetTagSingle("f", 0.1f), "<f>0.1</f>"},
        {SetTagSingle("f", 1.0f / 3.0f), "<f>0.3333333</f>"},
        {SetTagSingle("f", 1e-5f), "<f>1E-05</f>"},
        {SetTagSingle("f", 12345678.0f), "<f>1.234568E+07</f>"},
        {SetTagSingle("f", 140.0f), "<f>140</f>"},
        {SetTagSingle("f", std::numeric_limits<float>::quiet_NaN()), ""},
        {SetTagSingle("f", std::numeric_limits<float>::infinity()), ""},
        {SetAttrSingle("a", 0.0f), ""},
        {SetAttrSingle("a", 85.25f), " a=\"85.25\""},
        {SetAttrSingle("a", 1e-5f), " a=\"1E-05\""},
        {SetAttrSingleExact("a", 0.0f), ""},
        {SetAttrSingleExact("a", 1.05f), " a=\"1.05\""},
        {SetAttrSingleExact("a", 1.2f), " a=\"1.2\""},
        {SetAttrSingleExact("a", std::nextafter(1.05f, 2.0f)), " a=\"1.0500001\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.written, c.expected);
}

// Every float written with the digits it needs reads back as that float.
TEST(XmlWriters, ExactSinglesReadBackAsTheSameFloat)
{
    std::vector<float> values{1.05f, 0.1f, 1.0f / 3.0f, 3.4e38f, 1.17549435e-38f, 123456789.0f, -2.5e-7f};
    // Every float around the compact layout's firmware limit.
    float below = 1.05f, above = 1.05f;
    for (int i = 0; i < 500; ++i) {
        values.push_back(below = std::nextafter(below, 0.0f));
        values.push_back(above = std::nextafter(above, 2.0f));
    }
    for (const float v : values) {
        const XmlDocumentPtr doc = parseRecord(QString(), SetAttrSingleExact("x", v));
        ASSERT_TRUE(doc->ok());
        ASSERT_EQ(GetAttrSingle(doc->documentElement(), "", "x"), v) << show(SetAttrSingleExact("x", v));
    }
}

TEST(XmlWriters, DecimalCommaLocaleStillWritesFullStopAndReadsBack)
{
    DecimalSeparator comma(",");
    const QString written = SetTagSingle("level", 85.25f) + SetAttrSingle("x", 0.125f);
    EXPECT_EQ(written, "<level>85.25</level> x=\"0.125\"");

    const XmlDocumentPtr doc = parseRecord(SetTagSingle("level", 85.25f), SetAttrSingle("x", 0.125f));
    ASSERT_TRUE(doc->ok()) << show(doc->outcome().description);
    EXPECT_EQ(GetTagSingle(doc->documentElement(), "level"), 85.25f);
    EXPECT_EQ(GetAttrSingle(doc->documentElement(), "", "x"), 0.125f);
}

// ---------------------------------------------------------------------------
// Write, parse, read

// Whatever a text holds that a file can carry, it reads back as it was, in an
// element and in an attribute alike: a parser turns a tab, CR or LF written as
// it is into a blank in an attribute and a CR into an LF in an element, and
// keeps no element text made only of blanks.
TEST(XmlRoundTrip, TextsSurviveWritingParsingAndReading)
{
    const QString texts[] = {
        "a&lt;b",
        "a/b|c",
        "it's \"quoted\" & a/b <c> d|e",
        "&#39;&quot;&amp;&#9;",
        QString::fromUtf8("Messgerät µ € 日本"),
        "line one\r\nline two",
        "line one\nline two",
        "line one\rline two",
        "col 1\tcol 2",
        "\t",
        "\r\n",
        " ",
        "   ",
        " \t ",
        "  lead and trail  ",
        "mixed\r\n\tindented\n\r\rend\r",
    };
    for (const QString &text : texts) {
        const QString record = kProlog + "<rec" + SetAttrString("title", text) + ">" + SetTagString("note", text)
                               + SetTagString("last", "x") + "</rec>";
        QString error;
        EXPECT_TRUE(isWellFormed(record, &error)) << show(text) << ": " << show(error);
        const XmlDocumentPtr doc = LoadXmlDocumentFromText(record);
        ASSERT_TRUE(doc->ok()) << show(text) << ": " << show(doc->outcome().description);
        const pugi::xml_node rec = doc->documentElement();
        EXPECT_EQ(GetTagString(rec, "note"), text) << show(text);
        EXPECT_EQ(GetAttrString(rec, "", "title"), text) << show(text);
        // Read as a file's bytes, as a data file is (UTF-8, not through a QString).
        const XmlDocumentPtr bytes = LoadXmlDocumentFromData(record.toUtf8());
        ASSERT_TRUE(bytes->ok());
        EXPECT_EQ(GetTagString(bytes->documentElement(), "note"), text) << show(text);
        EXPECT_EQ(GetAttrString(bytes->documentElement(), "", "title"), text) << show(text);
    }
}

// A text with none of those characters is written as it always was, byte for
// byte; and a file that holds them as they are (written by hand or by another
// program) reads as it always did.
TEST(XmlRoundTrip, TextsWithoutLineBreaksOrTabsAreWrittenAndReadAsBefore)
{
    EXPECT_EQ(SetTagString("note", "  Pump room 3 - A&B  "), "<note>  Pump room 3 - A&amp;B  </note>");
    EXPECT_EQ(SetAttrString("name", "  Pump room 3  "), " name=\"  Pump room 3  \"");
    EXPECT_EQ(SetAttrString("name", " "), " name=\" \"");

    const XmlDocumentPtr doc =
        parseRecord("<note>one\r\ntwo\rthree\tfour</note><blank> </blank>", " title=\"one\r\ntwo\tthree\nfour\"");
    ASSERT_TRUE(doc->ok());
    const pugi::xml_node rec = doc->documentElement();
    EXPECT_EQ(GetTagString(rec, "note"), "one\ntwo\nthree\tfour");
    EXPECT_EQ(GetAttrString(rec, "", "title"), "one two three four");
    EXPECT_EQ(GetTagString(rec, "blank"), "");
}

TEST(XmlRoundTrip, ControlCharactersInANameAreDroppedSoTheFileOpensAgain)
{
    const QString name = QString("SLM") + QChar(0x01) + " 2250" + QChar(0x1F) + QChar(0x0B);
    const QString xml = kProlog + "<rec" + SetAttrString("name", name) + ">" + SetTagString("instrument", name) + "</rec>";

    QString error;
    EXPECT_TRUE(isWellFormed(xml, &error)) << show(error);
    const XmlDocumentPtr doc = LoadXmlDocumentFromText(xml);
    ASSERT_TRUE(doc->ok()) << show(doc->outcome().description);
    EXPECT_EQ(GetTagString(doc->documentElement(), "instrument"), "SLM 2250");
    EXPECT_EQ(GetAttrString(doc->documentElement(), "", "name"), "SLM 2250");
}

TEST(XmlRoundTrip, DefaultsAreLeftOutAndReadBackAsDefaults)
{
    const QString fields = SetTagString("note", "") + SetTagInteger("count", 0) + SetTagLong("total", 0) +
                           SetTagSingle("level", 0.0f) + SetTagBoolean("flag", false) + SetTagString("stime", "00:00:00");
    EXPECT_TRUE(fields.isEmpty()) << show(fields);

    const XmlDocumentPtr doc = parseRecord(fields);
    ASSERT_TRUE(doc->ok());
    const pugi::xml_node rec = doc->documentElement();
    EXPECT_EQ(GetTagString(rec, "note"), "");
    EXPECT_EQ(GetTagInteger(rec, "count"), 0);
    EXPECT_EQ(GetTagLong(rec, "total"), 0);
    EXPECT_EQ(GetTagSingle(rec, "level"), 0.0f);
    EXPECT_FALSE(GetTagBoolean(rec, "flag"));
    EXPECT_EQ(GetTagString(rec, "stime"), "");
}

TEST(XmlRoundTrip, NonDefaultValuesReadBack)
{
    const QString fields = SetTagInteger("count", -32768) + SetTagLong("total", 2147483647) +
                           SetTagSingle("level", 1e-5f) + SetTagSingle("peak", 3.402823e38f) + SetTagBoolean("flag", true) +
                           SetTagString("stime", "");
    const XmlDocumentPtr doc = parseRecord(fields);
    ASSERT_TRUE(doc->ok());
    const pugi::xml_node rec = doc->documentElement();
    EXPECT_EQ(GetTagInteger(rec, "count"), -32768);
    EXPECT_EQ(GetTagLong(rec, "total"), 2147483647);
    EXPECT_EQ(GetTagSingle(rec, "level"), 1e-5f);
    EXPECT_EQ(GetTagSingle(rec, "peak"), 3.402823e38f);
    EXPECT_TRUE(GetTagBoolean(rec, "flag"));
    EXPECT_EQ(GetNodeText(rec, "stime"), "");
}

// ---------------------------------------------------------------------------
// GetNodeText: which element is taken, and its text as markup

class XmlNodeText : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = LoadXmlDocumentFromText(kProlog + QStringLiteral(
            "<log id=\"7\" title=\"a &amp; b\">"
            "<name>Log 1</name>"
            "<f a=\"1\">with attribute</f>"
            "<empty/><open></open><blank>   </blank>"
            "<interval n=\"1\"><name>inner</name><k>deep</k></interval>"
            "<f>plain</f>"
            "<amp>a &amp; b &lt; c &gt; d &apos;e&apos; &quot;f&quot;</amp>"
            "<cdata><![CDATA[x < y]]></cdata>"
            "<mixed>x<b>y</b>z</mixed>"
            "<nest><nest>in</nest>tail</nest>"
            "<Case>upper</Case>"
            "</log>"));
        ASSERT_TRUE(doc->ok()) << show(doc->outcome().description);
    }

    XmlDocumentPtr doc;
};

TEST_F(XmlNodeText, FindsTheFirstPlainElementInDocumentOrder)
{
    struct Case {
        const char *start;   // path of the node read from, "" = the root
        QString name;
        QString text;
    };
    const Case cases[] = {
        {"", "name", "Log 1"},            // the record's own field, not the interval's
        {"", "k", "deep"},                // any depth
        {"interval", "name", "inner"},
        {"name", "name", "Log 1"},        // the node itself counts
        {"", "f", "plain"},               // an element with attributes is no match
        {"", "interval", ""},             // only one, and it has attributes
        {"", "log", ""},
        {"", "empty", ""},
        {"", "open", ""},
        {"", "blank", ""},
        {"", "amp", "a &amp; b &lt; c &gt; d 'e' \"f\""},
        {"", "cdata", "x &lt; y"},
        {"", "mixed", "x<b>y</b>z"},
        {"", "nest", "<nest>in"},         // cut at the first end tag of the name
        {"", "case", ""},                 // names are case-sensitive
        {"", "Case", "upper"},
        {"", "missing", ""},
        {"", "", ""},
        {"", "@id", "7"},
        {"", "@title", "a & b"},          // an attribute's parsed value
        {"", "@missing", ""},
        {"interval", "@n", "1"},
        {"interval", "@id", ""},          // attributes of the node itself only
    };
    const pugi::xml_node root = doc->documentElement();
    for (const Case &c : cases) {
        const pugi::xml_node start = *c.start ? root.first_element_by_path(c.start) : root;
        ASSERT_TRUE(start) << c.start;
        EXPECT_EQ(GetNodeText(start, c.name), c.text) << "from '" << c.start << "' name " << show(c.name);
    }
}

namespace {

void collectElements(pugi::xml_node node, std::vector<pugi::xml_node> &out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            out.push_back(child);
            collectElements(child, out);
        }
    }
}

} // namespace

// The program's document keeps the text an element starts with in the element
// itself: every element reads as from a document with a node for every text.
TEST(XmlDocumentTexts, EveryElementReadsAsWithTextNodes)
{
    const char *const documents[] = {
        "<log id=\"7\"><name>Log 1</name><f a=\"1\">with attribute</f><empty/><open></open><blank>   </blank>"
        "<interval n=\"1\"><name>inner</name><k>deep</k></interval><f>plain</f>"
        "<amp>a &amp; b &lt; c &gt; d &apos;e&apos; &quot;f&quot;</amp><cdata><![CDATA[x < y]]></cdata>"
        "<mixed>x<b>y</b>z</mixed><nest><nest>in</nest>tail</nest><Case>upper</Case></log>",
        "<r><a>x<!--c-->y</a><b><![CDATA[c]]>t</b><c>t<![CDATA[c&]]></c><d>t&amp;<e>u</e>v<e>w</e></d>"
        "<g>a<?pi x?>b</g><h>1<i/>2</h><j> lead <k>mid</k> tail </j><l>&#1;x<m/></l><n>a<n>b</n>c</n>"
        "<o>\"q\" 'a' &gt;<p q=\"1\">v</p></o><s><s><s>deep</s></s>t</s></r>",
    };
    for (const char *text : documents) {
        SCOPED_TRACE(text);
        const XmlDocumentPtr doc = LoadXmlDocumentFromText(QString::fromUtf8(text));
        ASSERT_TRUE(doc->ok()) << show(doc->outcome().description);
        pugi::xml_document plain;
        ASSERT_TRUE(plain.load_string(text, pugi::parse_default));
        std::vector<pugi::xml_node> ours, theirs;
        collectElements(doc->dom(), ours);
        collectElements(plain, theirs);
        ASSERT_EQ(ours.size(), theirs.size());
        QStringList names;
        for (pugi::xml_node e : theirs)
            names.append(QString::fromUtf8(e.name()));
        for (std::size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(theirs[i].name());
            EXPECT_STREQ(ours[i].name(), theirs[i].name());
            EXPECT_STREQ(ours[i].child_value(), theirs[i].child_value());
            EXPECT_STREQ(ours[i].text().get(), theirs[i].text().get());
            for (const QString &name : names) {
                EXPECT_EQ(GetNodeText(ours[i], name), GetNodeText(theirs[i], name)) << show(name);
                EXPECT_EQ(GetNodeText(ours[i], name, XmlScope::Children),
                          GetNodeText(theirs[i], name, XmlScope::Children)) << show(name);
            }
        }
    }
}

TEST_F(XmlNodeText, AbsentNodeGivesDefaultsEverywhere)
{
    const pugi::xml_node absent;
    EXPECT_EQ(GetNodeText(absent, "name"), "");
    EXPECT_EQ(GetNodeText(absent, "@id"), "");
    EXPECT_EQ(GetTagString(absent, "name"), "");
    EXPECT_EQ(GetTagInteger(absent, "name"), 0);
    EXPECT_EQ(GetTagLong(absent, "name"), 0);
    EXPECT_EQ(GetTagSingle(absent, "name"), 0.0f);
    EXPECT_FALSE(GetTagBoolean(absent, "name"));
    EXPECT_EQ(GetAttrString(absent, "", "id"), "");
    EXPECT_EQ(GetAttrSingle(absent, "", "id"), 0.0f);
}

TEST_F(XmlNodeText, ReadsEveryFieldOfManyRecords)
{
    // The interval loader's pattern: every field of every record, in turn.
    clsStringBuffer buffer;
    buffer.append(kProlog + "<log>");
    const int records = 2000;
    for (int i = 1; i <= records; ++i)
        buffer.append("<interval>" + SetTagLong("n", i) + SetTagSingle("laeq", float(i) / 4) +
                      SetTagString("note", QString("n%1").arg(i)) + "</interval>");
    buffer.append("</log>");
    const XmlDocumentPtr big = LoadXmlDocumentFromText(buffer.getString());
    ASSERT_TRUE(big->ok());

    int seen = 0;
    for (pugi::xml_node interval : big->documentElement().children("interval")) {
        ++seen;
        ASSERT_EQ(GetTagLong(interval, "n"), seen);
        ASSERT_EQ(GetTagSingle(interval, "laeq"), float(seen) / 4);
        ASSERT_EQ(GetTagString(interval, "note"), QString("n%1").arg(seen));
    }
    EXPECT_EQ(seen, records);
}

// ---------------------------------------------------------------------------
// Converting readers

class XmlReaders : public ::testing::Test {
protected:
    // A record holding the raw text as the field "v".
    static pugi::xml_node field(XmlDocumentPtr &keep, const QString &text)
    {
        keep = parseRecord("<v>" + text + "</v>");
        EXPECT_TRUE(keep->ok()) << show(text);
        return keep->documentElement();
    }

    DecimalSeparator point{"."};
};

TEST_F(XmlReaders, Boolean)
{
    struct Case {
        QString text;
        bool value;
    };
    const Case cases[] = {
        {"-1", true}, {"1", true}, {"2.5", true}, {"True", true}, {"TRUE", true}, {"true", true},
        {"0", false}, {"0.0", false}, {"-0", false}, {"False", false}, {"yes", false}, {"", false},
        {" True", false},
    };
    for (const Case &c : cases) {
        XmlDocumentPtr keep;
        EXPECT_EQ(GetTagBoolean(field(keep, c.text), "v"), c.value) << show(c.text);
    }
}

TEST_F(XmlReaders, WholeNumbersRoundHalvesToEven)
{
    struct Case {
        QString text;
        qint16 integer;
        qint32 longValue;
    };
    const Case cases[] = {
        {"2.5", 2, 2},     {"3.5", 4, 4},         {"-2.5", -2, -2},  {"2.51", 3, 3},
        {" 12 ", 12, 12},  {"1E+02", 100, 100},   {"", 0, 0},
        {"32767", 32767, 32767}, {"-32768.4", -32768, -32768},
    };
    for (const Case &c : cases) {
        XmlDocumentPtr keep;
        const pugi::xml_node rec = field(keep, c.text);
        EXPECT_EQ(GetTagInteger(rec, "v"), c.integer) << show(c.text);
        EXPECT_EQ(GetTagLong(rec, "v"), c.longValue) << show(c.text);
    }
}

// A number field holding a text that is no number was read as 0 (a criterion
// "abc" gave criterion 0): it is refused, as error 13, by every number reader.
TEST_F(XmlReaders, ATextThatIsNoNumberIsATypeMismatch)
{
    for (const QString text : {QStringLiteral("abc"), QStringLiteral("12abc"), QStringLiteral("-"),
                               QStringLiteral("85,25")}) {
        XmlDocumentPtr keep;
        const pugi::xml_node rec = field(keep, text);
        for (const auto &read : std::initializer_list<std::function<void()>>{
                 [&] { GetTagInteger(rec, "v"); }, [&] { GetTagLong(rec, "v"); }, [&] { GetTagSingle(rec, "v"); }}) {
            try {
                read();
                ADD_FAILURE() << show(text);
            } catch (const AppError &e) {
                EXPECT_EQ(e.number(), ErrTypeMismatch) << show(text);
            }
        }
    }
}

TEST_F(XmlReaders, NumbersBeyondTheTypeRaiseOverflow)
{
    struct Case {
        QString text;
        bool integerOverflows;
        bool longOverflows;
        bool singleOverflows;
        bool flagOverflows = false;
    };
    const Case cases[] = {
        {"32767.5", true, false, false},   // rounds to 32768
        {"-32769", true, false, false},
        {"2147483647", true, false, false},
        {"2147483648", true, true, false},
        {"-2147483649", true, true, false},
        {"1E+39", true, true, true},
        {"-1E+39", true, true, true},
        // Beyond any double, infinity and NaN: once read as 0 without a word.
        {"1e400", true, true, true, true},
        {"-1e400", true, true, true, true},
        {"inf", true, true, true, true},
        {"-Infinity", true, true, true, true},
        {"nan", true, true, true, true},
    };
    for (const Case &c : cases) {
        XmlDocumentPtr keep;
        const pugi::xml_node rec = field(keep, c.text);
        auto overflows = [&](auto read) {
            try {
                read();
            } catch (const AppError &e) {
                EXPECT_EQ(e.number(), ErrOverflow) << show(c.text);
                return true;
            }
            return false;
        };
        EXPECT_EQ(overflows([&] { GetTagInteger(rec, "v"); }), c.integerOverflows) << show(c.text);
        EXPECT_EQ(overflows([&] { GetTagLong(rec, "v"); }), c.longOverflows) << show(c.text);
        EXPECT_EQ(overflows([&] { GetTagSingle(rec, "v"); }), c.singleOverflows) << show(c.text);
        // A flag is a number too: one no field can hold is no flag either.
        EXPECT_EQ(overflows([&] { GetTagBoolean(rec, "v"); }), c.flagOverflows) << show(c.text);
    }
}

TEST_F(XmlReaders, SingleReadsFullStopAndTheLocaleSeparator)
{
    struct Case {
        const char *sep;
        QString text;
        float value;
    };
    const Case cases[] = {
        {".", "85.25", 85.25f}, {".", "1E-05", 1e-5f}, {".", "-0.5", -0.5f},
        {".", "", 0.0f},        {",", "85.25", 85.25f}, {",", "85,25", 85.25f},
        {",", "1,5E+02", 150.0f},
    };
    for (const Case &c : cases) {
        DecimalSeparator sep(c.sep);
        XmlDocumentPtr keep;
        EXPECT_EQ(GetTagSingle(field(keep, c.text), "v"), c.value) << c.sep << " " << show(c.text);
    }
}

// ---------------------------------------------------------------------------
// GetAttrString

TEST(XmlAttr, FollowsThePathToTheAttribute)
{
    const XmlDocumentPtr doc = LoadXmlDocumentFromText(kProlog + QStringLiteral(
        "<log name=\"top\">"
        "<instrument-detail name=\"SLM &amp; co &lt;2&gt;\" serial=\"7\"/>"
        "<a><b c=\"1\"/></a>"
        "<a><b c=\"2\" v=\"3.5\"/></a>"
        "<a><b><d e=\"deep\"/></b></a>"
        "</log>"));
    ASSERT_TRUE(doc->ok());
    const pugi::xml_node root = doc->documentElement();

    struct Case {
        QString path;
        QString attribute;
        QString value;
    };
    const Case cases[] = {
        {"", "name", "top"},
        {"instrument-detail", "name", "SLM & co <2>"},
        {"instrument-detail", "serial", "7"},
        {"a/b", "c", "1"},            // the first match
        {"a/b", "v", "3.5"},          // found under a later "a"
        {"a/b/d", "e", "deep"},
        {"missing", "name", ""},
        {"instrument-detail", "nope", ""},
        {"", "serial", ""},           // not the child's attribute
        {"", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetAttrString(root, c.path, c.attribute), c.value) << show(c.path) << "@" << show(c.attribute);

    EXPECT_EQ(GetAttrSingle(root, "a/b", "v"), 3.5f);
    EXPECT_THROW(GetAttrSingle(root, "instrument-detail", "name"), AppError) << "a text that is no number";
    EXPECT_EQ(GetAttrSingle(root, "missing", "v"), 0.0f);
}

// ---------------------------------------------------------------------------
// Loading

class XmlLoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QString &fileName, const QByteArray &bytes)
    {
        const QString path = dir.filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(XmlLoad, DecodesUtf8AndFallsBackToWindows1252)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        QString note;
    };
    const Case cases[] = {
        {"UTF-8", "<?xml version=\"1.0\"?><r><note>\xC2\xB5 \xE2\x82\xAC</note></r>", QString::fromUtf8("µ €")},
        {"UTF-8 with BOM", "\xEF\xBB\xBF<?xml version=\"1.0\"?><r><note>\xC3\xBC</note></r>", QString::fromUtf8("ü")},
        {"Windows-1252", "<?xml version=\"1.0\"?><r><note>\xB5 \x80 \xFC</note></r>", QString::fromUtf8("µ € ü")},
        {"Windows-1252 declared as such", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><note>\xE9t\xE9</note></r>",
         QString::fromUtf8("été")},
        {"overlong UTF-8 is not UTF-8", "<r><note>\xC0\xAF</note></r>", QString::fromUtf8("À¯")},
        {"UTF-16LE with BOM", utf16le(QChar(QChar::ByteOrderMark) + QString::fromUtf8("<r><note>€</note></r>")),
         QString::fromUtf8("€")},
        {"UTF-16LE without BOM", utf16le(QString::fromUtf8("<r><note>€</note></r>")), QString::fromUtf8("€")},
    };
    for (const Case &c : cases) {
        const XmlDocumentPtr doc = LoadXmlDocument(write("f.xml", c.bytes));
        ASSERT_TRUE(doc->ok()) << c.what << ": " << show(doc->outcome().description);
        EXPECT_EQ(GetTagString(doc->documentElement(), "note"), c.note) << c.what;

        const XmlDocumentPtr fromMemory = LoadXmlDocumentFromData(c.bytes);
        ASSERT_TRUE(fromMemory->ok()) << c.what;
        EXPECT_EQ(GetTagString(fromMemory->documentElement(), "note"), c.note) << c.what;
    }
}

TEST_F(XmlLoad, FailuresAreReportedNotThrown)
{
    struct Case {
        const char *what;
        QByteArray bytes;   // null: no file at all
        pugi::xml_parse_status status;
        qint32 line;        // -1: wherever the parser stops
    };
    const Case cases[] = {
        {"missing file", QByteArray(), pugi::status_file_not_found, 0},
        {"empty file", "", pugi::status_no_document_element, 1},
        {"mismatched end tag", "<?xml version=\"1.0\"?>\n<r>\n<a>1</b>\n</r>", pugi::status_end_element_mismatch, 3},
        {"unclosed root", "<r>\n<a>1</a>\n", pugi::status_end_element_mismatch, -1},
        {"bad attribute", "<r>\n\n\n<a x=1/></r>", pugi::status_bad_attribute, 4},
    };
    for (const Case &c : cases) {
        const QString path = c.bytes.isNull() ? dir.filePath("nothing-here.xml") : write("bad.xml", c.bytes);
        XmlDocumentPtr doc;
        ASSERT_NO_THROW(doc = LoadXmlDocument(path)) << c.what;
        ASSERT_TRUE(doc) << c.what;
        const XmlParseOutcome &out = doc->outcome();
        EXPECT_FALSE(doc->ok()) << c.what;
        EXPECT_EQ(out.status, c.status) << c.what;
        EXPECT_FALSE(out.description.isEmpty()) << c.what;
        if (c.line == 0) {
            EXPECT_EQ(out.line, 0) << c.what;
        } else if (c.line > 0) {
            EXPECT_EQ(out.line, c.line) << c.what << ": " << show(out.description);
            EXPECT_TRUE(out.description.contains(QString("line %1,").arg(c.line))) << show(out.description);
        } else {
            EXPECT_GT(out.line, 0) << c.what;
        }
        EXPECT_FALSE(doc->documentElement()) << c.what << ": a failed load leaves no half-read document";
    }

    const XmlDocumentPtr missing = LoadXmlDocument(dir.filePath("nothing-here.xml"));
    EXPECT_TRUE(missing->outcome().description.contains("File not found")) << show(missing->outcome().description);
    EXPECT_TRUE(missing->outcome().description.contains("nothing-here.xml"));
}

namespace {

// The parser's memory, limited for a test: allocations beyond the budget fail,
// as they do when the process runs out of address space.
class ParserMemoryBudget {
public:
    explicit ParserMemoryBudget(std::size_t bytes)
    {
        sLeft = bytes;
        sRefused = 0;
        pugi::set_memory_management_functions(allocate, std::free);
    }
    // The program's own functions again (those that let a load be stopped).
    ~ParserMemoryBudget() { pugi::set_memory_management_functions(mAllocate, mFree); }
    ParserMemoryBudget(const ParserMemoryBudget &) = delete;
    ParserMemoryBudget &operator=(const ParserMemoryBudget &) = delete;

    static int refused() { return sRefused; }

private:
    static void *allocate(size_t size)
    {
        if (size > sLeft) {
            ++sRefused;
            return nullptr;
        }
        sLeft -= size;
        return std::malloc(size);
    }
    static inline std::size_t sLeft = 0;
    static inline int sRefused = 0;
    const pugi::allocation_function mAllocate = pugi::get_memory_allocation_function();
    const pugi::deallocation_function mFree = pugi::get_memory_deallocation_function();
};

} // namespace

// A document too large for the memory left fails as out of memory, with the
// program's text and no position (where the parser stood says nothing about the
// file), and is parsed only once: a second parse to locate the fault would run
// out again after as long a wait.
TEST_F(XmlLoad, ADocumentThatDoesNotFitInMemoryFailsOnceWithOutOfMemory)
{
    QByteArray bytes = "<?xml version=\"1.0\"?><log><intvls>";
    for (int i = 0; i < 20000; ++i)
        bytes += "<intvl><n>" + QByteArray::number(i) + "</n></intvl>";
    bytes += "</intvls></log>";
    QByteArray windows1252 = bytes;
    windows1252.replace("<log>", "<log><note>\xB5</note>");
    const QString path = write("large.xml", bytes);
    const QString oldPath = write("large-1252.xml", windows1252);

    const std::vector<std::pair<const char *, std::function<XmlDocumentPtr()>>> loads = {
        {"file", [&] { return LoadXmlDocument(path); }},
        {"older file", [&] { return LoadXmlDocument(oldPath); }},
        {"bytes", [&] { return LoadXmlDocumentFromData(bytes); }},
        {"text", [&] { return LoadXmlDocumentFromText(QString::fromUtf8(bytes)); }},
    };
    for (const auto &[what, load] : loads) {
        SCOPED_TRACE(what);
        XmlDocumentPtr doc;
        {
            const ParserMemoryBudget budget(64 * 1024);
            ASSERT_NO_THROW(doc = load());
            EXPECT_EQ(ParserMemoryBudget::refused(), 1) << "parsed more than once";
        }
        EXPECT_FALSE(doc->ok());
        EXPECT_EQ(doc->outcome().status, pugi::status_out_of_memory);
        EXPECT_EQ(show(doc->outcome().description), "7: Out of memory");
        EXPECT_EQ(doc->outcome().line, 0);
        EXPECT_FALSE(doc->documentElement());
    }
    // With its memory the same document loads.
    EXPECT_TRUE(LoadXmlDocument(path)->ok());
}

// A load asked to stop (the program quitting while a file opens) ends failed and
// marked stopped, without a text or a document; unstopped, the same file loads.
TEST_F(XmlLoad, ALoadAskedToStopEndsStopped)
{
    QByteArray bytes = "<?xml version=\"1.0\"?><log><intvls>";
    for (int i = 0; i < 20000; ++i)
        bytes += "<intvl><n>" + QByteArray::number(i) + "</n></intvl>";
    bytes += "</intvls></log>";
    const QString path = write("large.xml", bytes);
    std::atomic<bool> stop{true};
    const XmlDocumentPtr stopped = LoadXmlDocument(path, &stop);
    EXPECT_FALSE(stopped->ok());
    EXPECT_TRUE(stopped->outcome().stopped);
    EXPECT_TRUE(stopped->outcome().description.isEmpty());
    EXPECT_FALSE(stopped->documentElement());
    stop = false;
    const XmlDocumentPtr loaded = LoadXmlDocument(path, &stop);
    EXPECT_TRUE(loaded->ok());
    EXPECT_FALSE(loaded->outcome().stopped);
}

#ifdef __GLIBC__
// A long document's nodes (gigabytes for a long log) are taken in blocks of its
// own and go with it all at once: taken from the heap a page at a time, they
// were freed a page at a time too, for seconds, which quitting while a long log
// loaded waited for. A short document's nodes come from the heap as before; a
// document loaded again, or that fails (and is read again to say where), lets go
// of its blocks as well.
TEST_F(XmlLoad, ALongDocumentsNodesAreKeptApartFromTheHeapAndGoWithIt)
{
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return std::size_t(info.uordblks + info.hblkhd);
    };
    const QByteArray record = "<intvl><n>1</n><m>2</m></intvl>";
    QByteArray bytes = "<?xml version=\"1.0\"?><log><intvls>";
    int records = 0;
    for (; bytes.size() < (qsizetype(12) << 20); ++records)
        bytes += record;
    const QString path = write("long.xml", bytes + "</intvls></log>");
    const QString broken = write("broken.xml", bytes + "</intvls></lg>");

    const std::size_t before = heapInUse();
    XmlDocumentPtr doc = LoadXmlDocument(path);
    ASSERT_TRUE(doc->ok()) << show(doc->outcome().description);
    // The text parsed in place is the heap's; its ~1.2 million nodes, some 70 MB,
    // are not.
    EXPECT_LT(heapInUse(), before + std::size_t(bytes.size()) + (std::size_t(4) << 20)) << "the nodes came from the heap";
    int read = 0;
    for (pugi::xml_node n : doc->documentElement().child("intvls").children("intvl"))
        read += GetTagString(n, "m") == QLatin1String("2") ? 1 : 0;
    EXPECT_EQ(read, records);

    // Loaded again in place of the first, then gone.
    ASSERT_TRUE(doc->loadFile(path));
    EXPECT_EQ(GetTagString(doc->documentElement().child("intvls").first_child(), "n"), QStringLiteral("1"));
    doc.reset();
    EXPECT_LT(heapInUse(), before + (std::size_t(1) << 20));

    // A long document that fails says where, and leaves nothing behind.
    doc = LoadXmlDocument(broken);
    EXPECT_FALSE(doc->ok());
    EXPECT_EQ(doc->outcome().status, pugi::status_end_element_mismatch);
    EXPECT_EQ(doc->outcome().line, 1);
    EXPECT_FALSE(doc->documentElement());
    doc.reset();
    EXPECT_LT(heapInUse(), before + (std::size_t(1) << 20));

    // A short one keeps to the heap, and reads as ever.
    const XmlDocumentPtr small = LoadXmlDocumentFromData("<r><n>7</n></r>");
    ASSERT_TRUE(small->ok());
    EXPECT_EQ(GetTagString(small->documentElement(), "n"), QStringLiteral("7"));
}
#endif

TEST_F(XmlLoad, PositionOfAnErrorCountsCharactersNotBytes)
{
    // The error stands behind two multi-byte characters on line 2.
    const XmlDocumentPtr doc = LoadXmlDocumentFromText(QString::fromUtf8("<r>\n<a>€€</b></r>"));
    ASSERT_FALSE(doc->ok());
    EXPECT_EQ(doc->outcome().line, 2);
    EXPECT_GT(doc->outcome().column, 5);
    EXPECT_LT(doc->outcome().column, 12);
    EXPECT_LT(doc->outcome().offset, 16);
}

// What may follow the root element is what a text file written on another
// system may end with: blanks, line ends of any kind, and the end-of-file
// characters older programs put there, one or more, before or after a line end
// (two bytes, or one before the last line end, were refused as text). Anything
// else is text after the root, refused where it stands; a line is counted at
// each CR LF, CR or LF, so a file of CR line ends is placed as one of LF line
// ends is.
TEST_F(XmlLoad, WhatMayFollowTheRootAndWhereTextAfterItStands)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        qint32 line, column;   // 0: the file reads
    };
    const QByteArray doc = "<?xml version=\"1.0\"?>\n<r>\n<n>7</n>\n</r>";
    const Case cases[] = {
        {"nothing after the root", doc, 0, 0},
        {"an end-of-file byte after LF", doc + "\n\x1a", 0, 0},
        {"an end-of-file byte after CR LF", doc + "\r\n\x1a", 0, 0},
        {"an end-of-file byte right after the root's end", doc + "\x1a", 0, 0},
        {"blanks, line ends and a comment, then the end-of-file byte", doc + " \t\r\n<!-- end -->\r\n\x1a", 0, 0},
        {"CR line ends throughout", QByteArray(doc).replace('\n', '\r') + "\r\x1a", 0, 0},
        {"two end-of-file bytes", doc + "\r\n\x1a\x1a", 0, 0},
        {"an end-of-file byte before the last line end", doc + "\x1a\r\n", 0, 0},
        {"end-of-file bytes among line ends and blanks", doc + "\x1a\n \x1a\r\n\x1a", 0, 0},
        {"text after the end-of-file byte", doc + "\r\n\x1a" "end", 5, 2},
        {"text before the end-of-file byte", doc + "\r\nthe end\x1a", 5, 1},
        {"text after the root, LF line ends", doc + "\n  the end\n", 5, 3},
        {"text after the root, CR LF line ends", QByteArray(doc).replace("\n", "\r\n") + "\r\n  the end\r\n", 5, 3},
        {"text after the root, CR line ends", QByteArray(doc).replace('\n', '\r') + "\r  the end\r", 5, 3},
        {"a fault in a file of CR line ends", QByteArray("<r>\r<a>\r1</b>\r</r>"), 3, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const XmlDocumentPtr &loaded : {LoadXmlDocument(write("end.xml", c.bytes)), LoadXmlDocumentFromData(c.bytes)}) {
            const XmlParseOutcome &out = loaded->outcome();
            EXPECT_EQ(loaded->ok(), c.line == 0) << show(out.description);
            if (c.line == 0) {
                EXPECT_EQ(GetTagString(loaded->documentElement(), "n"), QStringLiteral("7"));
                continue;
            }
            EXPECT_EQ(out.line, c.line) << show(out.description);
            EXPECT_EQ(out.column, c.column) << show(out.description);
            EXPECT_TRUE(out.description.endsWith(QStringLiteral("at line %1, column %2").arg(c.line).arg(c.column)))
                << show(out.description);
        }
    }
}

TEST_F(XmlLoad, NoEntityFromADocumentTypeIsExpanded)
{
    const QByteArray bytes = "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE r [<!ENTITY boom \"BOOM\"><!ENTITY file SYSTEM \"file:///etc/passwd\">]>\n"
                             "<r><v>&boom;&file;</v></r>";
    const XmlDocumentPtr doc = LoadXmlDocumentFromData(bytes);
    ASSERT_TRUE(doc->ok()) << show(doc->outcome().description);
    const QString text = GetTagString(doc->documentElement(), "v");
    EXPECT_FALSE(text.contains("BOOM")) << show(text);
    EXPECT_FALSE(text.contains("root:")) << show(text);
}

TEST_F(XmlLoad, AFileWrittenThroughTheBufferReadsBack)
{
    clsStringBuffer buffer;
    buffer.initialise();
    buffer.append(kProlog);
    buffer.append("<log" + SetAttrString("name", QString::fromUtf8("Baustelle Süd / Nacht")) + ">");
    buffer.append(SetTagString("note", "L > 85 & \"peak\" | a/b"));
    buffer.append(SetTagSingle("laeq", 85.25f) + SetTagInteger("mode", 3) + SetTagBoolean("weighted", true));
    buffer.append("</log>");
    const QString path = write("log.xml", buffer.getString().toUtf8());

    const XmlDocumentPtr doc = LoadXmlDocument(path);
    ASSERT_TRUE(doc->ok()) << show(doc->outcome().description);
    const pugi::xml_node log = doc->documentElement();
    EXPECT_EQ(GetAttrString(log, "", "name"), QString::fromUtf8("Baustelle Süd / Nacht"));
    EXPECT_EQ(GetTagString(log, "note"), "L > 85 & \"peak\" | a/b");
    EXPECT_EQ(GetTagSingle(log, "laeq"), 85.25f);
    EXPECT_EQ(GetTagInteger(log, "mode"), 3);
    EXPECT_TRUE(GetTagBoolean(log, "weighted"));
}

TEST_F(XmlLoad, NodesStayValidWhileAnyOwnerKeepsTheDocument)
{
    XmlDocumentPtr held;
    pugi::xml_node interval;
    {
        const XmlDocumentPtr doc = LoadXmlDocumentFromText("<log><interval><n>5</n></interval></log>");
        interval = doc->documentElement().child("interval");
        held = doc;   // as a background reader would
    }
    EXPECT_EQ(GetTagLong(interval, "n"), 5);
}

// ---------------------------------------------------------------------------
// clsStringBuffer

TEST(StringBuffer, ReservesInStepsOf15000)
{
    struct Case {
        const char *what;
        std::vector<qsizetype> appends;   // lengths appended in turn
        qsizetype capacity;
    };
    const Case cases[] = {
        {"new buffer", {}, 0},
        {"empty piece changes nothing", {0}, 0},
        {"one character", {1}, 15000},
        {"half a step rounds up to two (1.5 -> 2)", {7500}, 30000},
        {"two and a half rounds to even (2.5 -> 2)", {22500}, 30000},
        {"three and a half rounds to even (3.5 -> 4)", {37500}, 60000},
        {"just under a step (1.99993 -> 2)", {14999}, 30000},
        {"filling up to one short of the reserve fits", {1, 14998}, 15000},
        {"reaching the reserve exactly grows", {1, 14998, 1}, 30000},
        {"a piece reaching the reserve grows by its own steps", {1, 14999}, 45000},
        {"a large piece after a small one", {1, 40000}, 15000 + 60000},
        {"a small piece on a large text doubles the reserve", {40000, 19999, 1}, 120000},
    };
    for (const Case &c : cases) {
        clsStringBuffer buffer;
        qsizetype total = 0;
        for (qsizetype n : c.appends) {
            buffer.append(QString(n, QChar('x')));
            total += n;
        }
        EXPECT_EQ(buffer.capacity(), c.capacity) << c.what;
        EXPECT_EQ(buffer.getLength(), total) << c.what;
        EXPECT_GT(buffer.capacity(), buffer.getLength() - 1) << c.what;
    }
}

TEST(StringBuffer, CollectsPiecesInOrderAndHandsOutCopies)
{
    clsStringBuffer buffer;
    EXPECT_EQ(buffer.getString(), "");
    EXPECT_EQ(buffer.getLength(), 0);

    QString expected;
    for (int i = 0; i < 5000; ++i) {
        const QString piece = QString::fromUtf8("<n>%1µ</n>").arg(i);
        buffer.append(piece);
        expected += piece;
    }
    buffer.append(QString());
    EXPECT_EQ(buffer.getString(), expected);
    EXPECT_EQ(buffer.getLength(), expected.size());

    QString copy = buffer.getString();
    buffer.append("tail");
    copy.append("changed");
    EXPECT_EQ(buffer.getString(), expected + "tail");
    EXPECT_EQ(copy, expected + "changed");

    buffer.initialise();
    EXPECT_EQ(buffer.getString(), "");
    EXPECT_EQ(buffer.getLength(), 0);
    EXPECT_EQ(buffer.capacity(), 0);
    buffer.append("a");
    EXPECT_EQ(buffer.getString(), "a");
    EXPECT_EQ(buffer.capacity(), 15000);
}

// Streaming: the text reaches the sink in order and whole, each piece inside one
// hand-over (a character outside the basic plane is never split), and the buffer
// does not grow beyond about one chunk.
TEST(StringBuffer, SinkReceivesTheTextInWholePieces)
{
    clsStringBuffer buffer;
    QString received;
    std::vector<qsizetype> handOvers;
    buffer.setSink(
        [&](QStringView text) {
            received += text;
            handOvers.push_back(text.size());
        },
        1000);
    QString expected;
    for (int i = 0; i < 3000; ++i) {
        const QString piece = QString::fromUtf8("<n>%1😀</n>").arg(i);
        buffer.append(piece);
        expected += piece;
        ASSERT_TRUE(received.isEmpty() || received.size() + buffer.getLength() == expected.size());
        ASSERT_TRUE(expected.startsWith(received)) << "handed over out of order at piece " << i;
    }
    ASSERT_GT(handOvers.size(), 10u);
    for (qsizetype n : handOvers)
        EXPECT_LT(n, 1000 + 20) << "a hand-over holds at most the chunk and one piece";
    EXPECT_LE(buffer.capacity(), 4 * 15000);
    buffer.flush();
    EXPECT_EQ(received, expected);
    EXPECT_EQ(buffer.getLength(), 0);
    buffer.flush();
    EXPECT_EQ(received, expected) << "nothing left to hand over";
}
