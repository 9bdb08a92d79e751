#pragma once
// The protector dialog's detail entries as texts, and what is decided on them
// without any window: which texts are numbers, whether an entry may be stored
// (and if not, why), how pending changes are described, and how the entries
// become a protector's values.

#include "basHPD.h"
#include "clsHP.h"

#include <QString>
#include <QtGlobal>
#include <array>

// The texts of the detail boxes; element i of an octave set is band i + 1.
struct HPDEntries {
    QString Name;
    QString Type;   // "Earmuff", "Earplug", or empty when none is chosen
    std::array<QString, clsHP::BandCount> Mean, SD, MeanUS, SDUS;
    std::array<QString, 3> HML;   // High, Medium, Low
    QString SNR, NRR;
};

// A number as the user's locale writes it that a protector value can hold
// (single precision): "1E+40" is no such number, nor is an empty text.
bool ReadEntryNumber(const QString &text, float *value = nullptr);
// A value as an entry box shows it: one decimal, the locale's separator.
QString EntryText(float value);
// A band's mean attenuation and standard deviation as the list shows them: each
// as EntryText writes it, joined by "," ("15.5,3.0"), or by ";" where the comma
// is the decimal one ("15,5;3,0").
QString BandValuesText(float mean, float sd);

// The outcome of a validation: the code (0 when the entries may be stored) and
// which groups hold only numbers and are stored.
struct HPDValidation {
    qint32 Code = 0;
    bool StandardSet = false, USSet = false, HML = false, SNR = false, NRR = false;
};

// Edit states of the dialog.
constexpr qint32 HPDBrowse = 0, HPDNew = 1, HPDEdit = 2;

// The first rule the entries break: 1 no name; 4 a name with a character the
// database file cannot hold as the line of `edited` (the stored protector the
// entries are for; nullptr: a new one, HPDCharactersNotStored); 2 (a new protector only) a name already in the
// database; 3 no type; 100 + i, 300 + i, 200 + i, 400 + i band i
// of the standard means, standard deviations, US means or US deviations is a
// number where the first is not, or the reverse; 500 + i the same for the HML
// values; 601 a text in the NRR box that is no number, else 600 for the SNR box.
HPDValidation ValidateEntries(const HPDEntries &entries, qint32 state, const HPDCollection &database,
                              const clsHP *edited = nullptr);
// What a code tells the user (for 4, of the name entered for `edited`); empty
// for 0 and for codes without a message.
QString ValidationMessage(qint32 code, const HPDEntries &entries = {}, const clsHP *edited = nullptr);

// The texts the dialog fills its boxes with for a stored protector: its name,
// its type (empty for one that is neither), and each value as EntryText shows it
// (a group the protector has no values in shows zeros).
HPDEntries EntriesShown(const clsHP &protector);

// The changes the entries would make, one line each ended by CR LF; empty when
// there are none. A new protector (isNew) has "Entries have been made" as soon
// as its name, its standard set or its HML boxes hold any text (the dialog fills
// them with zeros, so a new entry always asks). For a stored protector
// (nullptr: none, no changes) every field the dialog edits is compared with the
// text the dialog filled it with (EntriesShown): the name, the type, both octave
// sets, the HML values, the SNR and the NRR. A box that still shows that text is
// unchanged, whatever value it stands for (a box shows one decimal); a number
// counts as the box shows it, and an empty box as a zero.
QString DescribeChanges(const HPDEntries &entries, bool isNew, const clsHP *stored);

// Stores the entries into a protector: the name trimmed (line breaks become
// blanks), the type, and each group the validation found storable; the others
// keep their values. A box that still shows the text the dialog filled it with
// for the protector (EntriesShown) keeps the protector's value exactly, the
// name its text as it was.
void StoreEntries(const HPDEntries &entries, const HPDValidation &validation, clsHP &protector);
