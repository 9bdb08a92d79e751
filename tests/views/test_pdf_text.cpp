// The PDF reader every print test compares text through: a word printed with a
// ligature glyph of the font must come back as the letters typed, whichever fonts
// the machine has.

#include "PdfText.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(PdfPlainLettersTest, WritesOutEveryLatinLigature)
{
    struct Case {
        const char16_t *text;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"\uFB01le", u"file"},
        {u"\uFB02ow", u"flow"},
        {u"sta\uFB00", u"staff"},
        {u"o\uFB03ce", u"office"},
        {u"ba\uFB04e", u"baffle"},
        {u"\uFB01\uFB02\uFB01", u"fiflfi"},          // several in one word
        {u"Frequency Weighting", u"Frequency Weighting"},   // nothing to do
        {u"L\u2090eq 85.3 dB", u"L\u2090eq 85.3 dB"},      // other characters stay
        {u"", u""},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(PdfPlainLetters(text), QString::fromUtf16(c.expected)) << text.toStdString();
    }
}

// A one-page PDF as a PDF writer leaves it when the font it embeds joined letters
// into ligature glyphs: the font's table of the characters behind its codes says
// the codes 1 to 5 stand for U+FB01, U+FB02, U+FB03, U+FB04 and U+FB00. The
// standard font needs no font file on the machine.
QByteArray PdfWithLigatureGlyphs(const QByteArray &text)
{
    QByteArray widths;
    for (int code = 1; code <= 122; ++code)
        widths += " 556";
    const QByteArray content = "BT /F1 24 Tf 72 720 Td (" + text + ") Tj ET";
    const QByteArray toUnicode = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                                 "/CMapName /Ligatures def\n/CMapType 2 def\n"
                                 "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
                                 "5 beginbfchar\n<01> <FB01>\n<02> <FB02>\n<03> <FB03>\n<04> <FB04>\n<05> <FB00>\n"
                                 "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
    const auto stream = [](const QByteArray &data) -> QByteArray {
        return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        stream(content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 1 /LastChar 122 /Widths [" + widths
            + " ] /ToUnicode 6 0 R >>",
        stream(toUnicode),
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
         + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

TEST(PdfTextTest, WordsPrintedWithLigatureGlyphsComeBackAsTheirLetters)
{
    if (!PdfToolsAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ligatures.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PdfWithLigatureGlyphs("\001le \002ow o\003ce ba\004e sta\005"));
    file.close();

    const PdfText pdf = ReadPdfText(path);
    ASSERT_TRUE(pdf.ok);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(pdf.pageText(1), QStringLiteral("file flow office baffle staff"));
    EXPECT_EQ(pdf.lineTexts(1), QStringList{QStringLiteral("file flow office baffle staff")});
    EXPECT_TRUE(pdf.find(QStringLiteral("office")));
}

} // namespace
