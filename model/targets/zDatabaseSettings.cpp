/*
 * Maps a target DBMS definition, an ini file named after the target's ID, to the fields of
 * TKORDatabaseSettings and back. One table, kKeys, ties a section and key name to a member
 * pointer, a kind and a default; loading, saving and comparing all walk it, so a key added there
 * takes part in all three. A load clears the lists, reads the table, then derives the index code
 * lists, reads the reserved words and last of all calls OnChange. Bad values do not stop a load: a
 * message is collected for the caller. The rest of the code uses the loaded fields to bracket
 * names, quote literals and name the target library, and turns sets and connection parameters into
 * text.
 */
#include "zDatabaseSettings.h"

#include "zExceptions.h"
#include "zFolders.h"
#include "zIniFile.h"
#include "zTargetDatabases.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <variant>

namespace {

// The context string is part of the lookup: ParamCaption and ParamKeyFromCaption pass the same
// one, so a change here has to be made there too.
QString Tr(const char* text) { return QCoreApplication::translate("DatabaseSettings", text); }

using S = TKORDatabaseSettings;

// How a key's text maps to its field.
enum class KeyKind {
  // A new kind needs a case in both switches, in LoadFromFile and in SaveToFile. Without one a
  // load leaves the field as it was and a save writes an empty value for the key.
  Text,
  OptionalText,        // text that a save adds to a file only when it is not empty
  Bool,
  NameLength,          // an integer of at least 1
  CaseMode,            // a CaseModeNames entry
  TargetType,          // a TargetTypeNames entry, kept as text
  PrefixSet,           // applyprefixto
  Parameters,          // "KEY=value;KEY2=value2"
  Codes,               // codes separated by ";"
  TriggerTemplate,     // "#13#10" in the file, CR LF in memory
  SimulateAutoNumber,  // 0 to 3
  RefInt,              // letters R, C, N, D
};

using Field = std::variant<QString S::*, bool S::*, int S::*, quint8 S::*, TKORObjectTypeSet S::*, TCaseMode S::*,
                           QStringList S::*, TKORSettingsList S::*>;

// Kind and field have to agree, because the kind decides which member type FieldOf asks for.
// Several kinds share a type: SimulateAutoNumber and RefInt are both quint8 fields, so the type
// alone cannot tell how the text is to be read.
struct Key {
  const char* section;
  const char* name;
  KeyKind kind;
  Field field;
  // Written in the form the file uses, since it goes through the same conversion as text from the
  // file. For a NameLength it has to be a number of at least 1, as it replaces a bad value without
  // being checked again; for a Bool only "1" means true.
  const char* defaultValue;
};

// Every key of the definition file in the order the file is written.
const Key kKeys[] = {
    {"general", "dbmsname", KeyKind::Text, &S::dbmsname, "default target"},
    {"general", "targettype", KeyKind::TargetType, &S::targettype, "SQL"},
    {"general", "drivername", KeyKind::Text, &S::drivername, ""},
    {"general", "reservedwordsfile", KeyKind::Text, &S::reservedwordsfile, "reservedwords.txt"},
    {"general", "invalidobjectnamechars", KeyKind::Text, &S::invalidobjectnamechars, ""},

    {"scriptelements", "BLOCKCOMMENTBEGIN", KeyKind::Text, &S::BLOCKCOMMENTBEGIN, "//"},
    {"scriptelements", "BLOCKCOMMENTEND", KeyKind::Text, &S::BLOCKCOMMENTEND, "//"},
    {"scriptelements", "LINECOMMENT", KeyKind::Text, &S::LINECOMMENT, "//"},
    {"scriptelements", "QUOTE", KeyKind::Text, &S::QUOTE, "\""},
    {"scriptelements", "ESCAPEBACKSLASH", KeyKind::Bool, &S::ESCAPEBACKSLASH, "0"},
    {"scriptelements", "BRACKETBEGIN", KeyKind::Text, &S::BRACKETBEGIN, ""},
    {"scriptelements", "BRACKETEND", KeyKind::Text, &S::BRACKETEND, ""},
    {"scriptelements", "TERMINATOR", KeyKind::Text, &S::TERMINATOR, ";"},
    {"scriptelements", "BLOCKTERMINATOR", KeyKind::Text, &S::BLOCKTERMINATOR, ";"},
    {"scriptelements", "BLOCKTERMINATORBEGIN", KeyKind::Text, &S::BLOCKTERMINATORBEGIN, ""},
    {"scriptelements", "BLOCKTERMINATOREND", KeyKind::Text, &S::BLOCKTERMINATOREND, ""},
    {"scriptelements", "commit", KeyKind::Text, &S::commit, ""},
    {"scriptelements", "InternalTextFormat", KeyKind::CaseMode, &S::internaltextformat, "Mixed case"},

    {"prefixes", "applyprefixto", KeyKind::PrefixSet, &S::applyprefixto, "Entity"},

    {"reverseengineering", "redbparams", KeyKind::Parameters, &S::redbparams, ""},
    {"reverseengineering", "refilefilter", KeyKind::Text, &S::refilefilter, ""},
    {"reverseengineering", "reInfoText", KeyKind::Text, &S::reInfoText, ""},
    {"reverseengineering", "renativeimporteravailable", KeyKind::Bool, &S::renativeimporteravailable, "0"},
    {"forwardengineering", "fedbparams", KeyKind::Parameters, &S::fedbparams, ""},
    {"forwardengineering", "fefilefilter", KeyKind::Text, &S::fefilefilter, ""},
    {"forwardengineering", "feinfotext", KeyKind::Text, &S::feinfotext, ""},
    {"modifydatabase", "moddbparams", KeyKind::Parameters, &S::moddbparams, ""},
    {"modifydatabase", "modfilefilter", KeyKind::Text, &S::modfilefilter, ""},
    {"modifydatabase", "modinfotext", KeyKind::Text, &S::modinfotext, ""},

    {"keybehaviour", "pkautoindexed", KeyKind::Bool, &S::pkautoindexed, "0"},
    {"keybehaviour", "fkautoindexed", KeyKind::Bool, &S::fkautoindexed, "0"},
    {"keybehaviour", "pkalwaysnotnull", KeyKind::Bool, &S::pkalwaysnotnull, "0"},
    {"keybehaviour", "uniquealwaysnotnull", KeyKind::Bool, &S::uniquealwaysnotnull, "1"},
    {"keybehaviour", "pkimplicitunique", KeyKind::Bool, &S::pkimplicitunique, "1"},
    {"keybehaviour", "autonumberalwaysindexed", KeyKind::Bool, &S::autonumberalwaysindexed, "0"},
    {"keybehaviour", "autonumberalwayspk", KeyKind::Bool, &S::autonumberalwayspk, "0"},
    {"keybehaviour", "autonumberalwaysnotnull", KeyKind::Bool, &S::autonumberalwaysnotnull, "0"},
    {"keybehaviour", "pkontop", KeyKind::Bool, &S::pkontop, "0"},
    {"keybehaviour", "fkonlytopk", KeyKind::Bool, &S::fkonlytopk, "0"},
    {"keybehaviour", "indexesonkeysrequired", KeyKind::Bool, &S::indexesonkeysrequired, "0"},

    {"namelengths", "maxtablenamelength", KeyKind::NameLength, &S::maxtablenamelength, "30"},
    {"namelengths", "maxcolumnnamelength", KeyKind::NameLength, &S::maxcolumnnamelength, "30"},
    {"namelengths", "maxindexnamelength", KeyKind::NameLength, &S::maxindexnamelength, "30"},
    {"namelengths", "maxdomainnamelength", KeyKind::NameLength, &S::maxdomainnamelength, "30"},
    {"namelengths", "maxtriggernamelength", KeyKind::NameLength, &S::maxtriggernamelength, "30"},
    {"namelengths", "maxsequencenamelength", KeyKind::NameLength, &S::maxsequencenamelength, "30"},
    {"namelengths", "maxprocedurenamelength", KeyKind::NameLength, &S::maxprocedurenamelength, "30"},
    {"namelengths", "maxviewnamelength", KeyKind::NameLength, &S::maxviewnamelength, "30"},
    {"namelengths", "maxconstraintnamelength", KeyKind::NameLength, &S::maxconstraintnamelength, "30"},

    {"supported", "enableindexes", KeyKind::Bool, &S::enableindexes, "1"},
    {"supported", "enablerefint", KeyKind::Bool, &S::enablerefint, "1"},
    {"supported", "enabledomains", KeyKind::Bool, &S::enabledomains, "1"},
    {"supported", "enabletriggers", KeyKind::Bool, &S::enabletriggers, "0"},
    {"supported", "enablesequences", KeyKind::Bool, &S::enablesequences, "0"},
    {"supported", "enableviews", KeyKind::Bool, &S::enableviews, "0"},
    {"supported", "enableprocedures", KeyKind::Bool, &S::enableprocedures, "0"},
    {"supported", "enabletableoptions", KeyKind::Bool, &S::enabletableoptions, "1"},
    {"supported", "enableindexoptions", KeyKind::Bool, &S::enableindexoptions, "0"},
    {"supported", "enableindexexpressions", KeyKind::Bool, &S::enableindexexpressions, "0"},
    {"supported", "enablerelationships", KeyKind::Bool, &S::enablerelationships, "1"},
    {"supported", "enablepkconstraintnames", KeyKind::Bool, &S::enablepkconstraintnames, "1"},
    {"supported", "enablefkconstraintnames", KeyKind::Bool, &S::enablefkconstraintnames, "1"},
    {"supported", "enableuniqueconstraintnames", KeyKind::Bool, &S::enableuniqueconstraintnames, "1"},
    {"supported", "enablechecktableconstraintnames", KeyKind::Bool, &S::enablechecktableconstraintnames, "1"},
    {"supported", "enablecheckcolumnconstraintnames", KeyKind::Bool, &S::enablecheckcolumnconstraintnames, "1"},
    {"supported", "enablenotnullconstraintnames", KeyKind::Bool, &S::enablenotnullconstraintnames, "1"},
    {"supported", "enabledefaultconstraintnames", KeyKind::Bool, &S::enabledefaultconstraintnames, "1"},
    {"supported", "enabletableconstraints", KeyKind::Bool, &S::enabletableconstraints, "1"},
    {"supported", "enablecomments", KeyKind::Bool, &S::enablecomments, "1"},
    {"supported", "enablecolumncollate", KeyKind::Bool, &S::enablecolumncollate, "0"},
    {"supported", "enablebeginendtablescripts", KeyKind::Bool, &S::enablebeginendtablescripts, "1"},
    {"supported", "enablebeginendscripts", KeyKind::Bool, &S::enablebeginendscripts, "1"},
    {"supported", "enablemodifydatabase", KeyKind::Bool, &S::enablemodifydatabase, "0"},
    {"supported", "enablecomparedatabase", KeyKind::Bool, &S::enablecomparedatabase, "0"},
    {"supported", "enablecommitoption", KeyKind::Bool, &S::enablecommitoption, "0"},

    {"indexes", "idxordercodes", KeyKind::Text, &S::idxordercodes, ";ASC;DESC"},
    {"indexes", "idxtypecodes", KeyKind::Text, &S::idxtypecodes, ";UNIQUE"},
    {"indexes", "idxcasecodes", KeyKind::Text, &S::idxcasecodes, ""},
    {"indexes", "idxcompressioncodes", KeyKind::Text, &S::idxcompressioncodes, ""},

    {"sequences", "seqlabel", KeyKind::Text, &S::seqlabel, "Sequence"},
    {"sequences", "seqslabel", KeyKind::Text, &S::seqslabel, "Sequences"},
    {"sequences", "EnableSeqIncrement", KeyKind::Bool, &S::EnableSeqIncrement, "1"},
    {"sequences", "EnableSeqMin", KeyKind::Bool, &S::EnableSeqMin, "1"},
    {"sequences", "EnableSeqMax", KeyKind::Bool, &S::EnableSeqMax, "1"},
    {"sequences", "EnableSeqCache", KeyKind::Bool, &S::EnableSeqCache, "1"},
    {"sequences", "seqcyclecodes", KeyKind::Codes, &S::SeqCycleCodeList, ""},
    {"sequences", "seqordercodes", KeyKind::Codes, &S::SeqOrderCodeList, ""},
    {"sequences", "seqcachecodes", KeyKind::Codes, &S::SeqCacheCodeList, ""},

    {"triggers", "autonumbertriggertemplate", KeyKind::TriggerTemplate, &S::autonumbertriggertemplate, ""},

    {"autonumber", "autoinclabel", KeyKind::Text, &S::autoinclabel, "Identity"},
    {"autonumber", "simulateautonumber", KeyKind::SimulateAutoNumber, &S::simulateautonumber, "0"},

    {"refint", "refintondelete", KeyKind::RefInt, &S::refintondelete, "RCND"},
    {"refint", "refintonupdate", KeyKind::RefInt, &S::refintonupdate, ""},

    {"sqlcommands", "SQLCreateTable", KeyKind::Text, &S::SQLCreateTable, ""},
    {"sqlcommands", "SQLCreateColumn", KeyKind::Text, &S::SQLCreateColumn, ""},
    {"sqlcommands", "SQLCreateIndex", KeyKind::Text, &S::SQLCreateIndex, ""},
    {"sqlcommands", "SQLCreateCheckConstraint", KeyKind::Text, &S::SQLCreateCheckConstraint, ""},
    {"sqlcommands", "SQLCreateUniqueConstraint", KeyKind::Text, &S::SQLCreateUniqueConstraint, ""},
    {"sqlcommands", "SQLCreatePKConstraint", KeyKind::Text, &S::SQLCreatePKConstraint, ""},
    {"sqlcommands", "SQLCreateDefaultConstraint", KeyKind::Text, &S::SQLCreateDefaultConstraint, ""},
    {"sqlcommands", "SQLCreateNotNullConstraint", KeyKind::Text, &S::SQLCreateNotNullConstraint, ""},
    {"sqlcommands", "SQLIndexColumn", KeyKind::Text, &S::SQLIndexColumn, ""},
    {"sqlcommands", "SQLKeyColumn", KeyKind::OptionalText, &S::SQLKeyColumn, ""},
    {"sqlcommands", "SQLCreateTableIndex", KeyKind::OptionalText, &S::SQLCreateTableIndex, ""},
    {"sqlcommands", "SQLCreateDomain", KeyKind::Text, &S::SQLCreateDomain, ""},
    {"sqlcommands", "SQLCreateTrigger", KeyKind::Text, &S::SQLCreateTrigger, ""},
    {"sqlcommands", "SQLCreateSequence", KeyKind::Text, &S::SQLCreateSequence, ""},
    {"sqlcommands", "SQLCreateProcedure", KeyKind::Text, &S::SQLCreateProcedure, ""},
    {"sqlcommands", "SQLCreateView", KeyKind::Text, &S::SQLCreateView, ""},
    {"sqlcommands", "SQLCreateTempTable", KeyKind::Text, &S::SQLCreateTempTable, ""},
    {"sqlcommands", "SQLCopyData", KeyKind::Text, &S::SQLCopyData, ""},
    {"sqlcommands", "SQLCreateTempTableColumn", KeyKind::Text, &S::SQLCreateTempTableColumn, ""},
    {"sqlcommands", "SQLDropTable", KeyKind::Text, &S::SQLDropTable, ""},
    {"sqlcommands", "SQLDropColumn", KeyKind::Text, &S::SQLDropColumn, ""},
    {"sqlcommands", "SQLDropConstraint", KeyKind::Text, &S::SQLDropConstraint, ""},
    {"sqlcommands", "SQLDropPKConstraint", KeyKind::Text, &S::SQLDropPKConstraint, ""},
    {"sqlcommands", "SQLDropFKConstraint", KeyKind::Text, &S::SQLDropFKConstraint, ""},
    {"sqlcommands", "SQLDropUniqueConstraint", KeyKind::Text, &S::SQLDropUniqueConstraint, ""},
    {"sqlcommands", "SQLDropCheckConstraint", KeyKind::Text, &S::SQLDropCheckConstraint, ""},
    {"sqlcommands", "SQLDropNotNullConstraint", KeyKind::Text, &S::SQLDropNotNullConstraint, ""},
    {"sqlcommands", "SQLDropDefaultConstraint", KeyKind::Text, &S::SQLDropDefaultConstraint, ""},
    {"sqlcommands", "SQLDropIndex", KeyKind::Text, &S::SQLDropIndex, ""},
    {"sqlcommands", "SQLDropDomain", KeyKind::Text, &S::SQLDropDomain, ""},
    {"sqlcommands", "SQLDropTrigger", KeyKind::Text, &S::SQLDropTrigger, ""},
    {"sqlcommands", "SQLDropSequence", KeyKind::Text, &S::SQLDropSequence, ""},
    {"sqlcommands", "SQLDropProcedure", KeyKind::Text, &S::SQLDropProcedure, ""},
    {"sqlcommands", "SQLDropView", KeyKind::Text, &S::SQLDropView, ""},
    {"sqlcommands", "SQLAddColumn", KeyKind::Text, &S::SQLAddColumn, ""},
    {"sqlcommands", "SQLAddCheckConstraint", KeyKind::Text, &S::SQLAddCheckConstraint, ""},
    {"sqlcommands", "SQLAddUniqueConstraint", KeyKind::Text, &S::SQLAddUniqueConstraint, ""},
    {"sqlcommands", "SQLAddPKConstraint", KeyKind::Text, &S::SQLAddPKConstraint, ""},
    {"sqlcommands", "SQLAddFKConstraint", KeyKind::Text, &S::SQLAddFKConstraint, ""},
    {"sqlcommands", "SQLAddDefaultConstraint", KeyKind::Text, &S::SQLAddDefaultConstraint, ""},
    {"sqlcommands", "SQLAddNotNullConstraint", KeyKind::Text, &S::SQLAddNotNullConstraint, ""},
    {"sqlcommands", "SQLModifyColumnDataType", KeyKind::Text, &S::SQLModifyColumnDataType, ""},
    {"sqlcommands", "SQLModifyPosition", KeyKind::Text, &S::SQLModifyPosition, ""},
    {"sqlcommands", "SQLModifyColumn", KeyKind::Text, &S::SQLModifyColumn, ""},
    {"sqlcommands", "SQLModifyColumnSetDefault", KeyKind::Text, &S::SQLModifyColumnSetDefault, ""},
    {"sqlcommands", "SQLModifyColumnDropDefault", KeyKind::Text, &S::SQLModifyColumnDropDefault, ""},
    {"sqlcommands", "SQLModifyColumnSetNotNull", KeyKind::Text, &S::SQLModifyColumnSetNotNull, ""},
    {"sqlcommands", "SQLModifyColumnDropNotNull", KeyKind::Text, &S::SQLModifyColumnDropNotNull, ""},
    {"sqlcommands", "SQLModifyDomainDataType", KeyKind::Text, &S::SQLModifyDomainDataType, ""},
    {"sqlcommands", "SQLModifyDomainSetDefault", KeyKind::Text, &S::SQLModifyDomainSetDefault, ""},
    {"sqlcommands", "SQLModifyDomainDropDefault", KeyKind::Text, &S::SQLModifyDomainDropDefault, ""},
    {"sqlcommands", "SQLModifyDomainDropCheck", KeyKind::Text, &S::SQLModifyDomainDropCheck, ""},
    {"sqlcommands", "SQLModifyDomainAddCheck", KeyKind::Text, &S::SQLModifyDomainAddCheck, ""},
    {"sqlcommands", "SQLRenameTable", KeyKind::Text, &S::SQLRenameTable, ""},
    {"sqlcommands", "SQLRenameColumn", KeyKind::Text, &S::SQLRenameColumn, ""},
    {"sqlcommands", "SQLRenameDomain", KeyKind::Text, &S::SQLRenameDomain, ""},
    {"sqlcommands", "SQLModifyColumnComment", KeyKind::Text, &S::SQLModifyColumnComment, ""},
    {"sqlcommands", "SQLModifyTableComment", KeyKind::Text, &S::SQLModifyTableComment, ""},
};

// The form a trigger template has in memory, whatever mix of line ends it was typed with.
const QString kLineBreak = QStringLiteral("\r\n");
// An ini value takes up one line, so a template of several lines needs a visible code for its
// breaks: "a", break, "b" is stored as a#13#10b.
const QString kLineBreakCode = QStringLiteral("#13#10");

// Links a word of applyprefixto to its object type. PrefixTargetsFromText and PrefixTargetsToText
// both use the table, so a type without a row can be neither read nor written.
struct PrefixWord {
  const char* word;
  TKORObjectType type;
};
// In the order of their object-type numbers, which is the order they are written in.
const PrefixWord kPrefixWords[] = {{"Entity", KORObjectType::Entity},
                                   {"Trigger", KORObjectType::Trigger},
                                   {"Sequence", KORObjectType::Sequence},
                                   {"Index", KORObjectType::Index},
                                   {"View", KORObjectType::View}};

// Links a letter of the refint keys to its action. The action None has no letter:
// RefIntSetFromText adds it by itself and RefIntSetToText leaves it out.
struct RefIntLetter {
  QChar letter;
  TKORReferentialAction action;
};
// The row order is the order of the letters in saved text, so "DR" in a file comes back from a
// save as "RD".
const RefIntLetter kRefIntLetters[] = {{QLatin1Char('R'), TKORReferentialAction::Restrict},
                                       {QLatin1Char('C'), TKORReferentialAction::Cascade},
                                       {QLatin1Char('N'), TKORReferentialAction::SetNull},
                                       {QLatin1Char('D'), TKORReferentialAction::SetDefault}};

// Pairs the name of a connection parameter with the text a user sees for it. The caption is stored
// untranslated and translated at each lookup.
struct ParamKey {
  const char* key;
  const char* caption;
};
// Keys have to be in upper case, because ParamCaption compares them with an upper-cased name.
// Captions have to differ from each other, also once translated, because ParamKeyFromCaption
// returns the first match.
const ParamKey kParamKeys[] = {{"SERVERNAME", "Server name"},
                               {"DATABASENAME", "Database name"},
                               {"HOST", "Host"},
                               {"PORT", "Port"},
                               {"USENTLOGIN", "Windows authentication"},
                               {"DATABASEDIRECTORY", "Database directory"},
                               {"DATABASEFILE", "Database file"},
                               {"USERNAME", "User name"},
                               {"PASSWORD", "Password"},
                               {"SQLCREATEFILE", "SQL create file"},
                               {"SQLDROPFILE", "SQL drop file"},
                               {"SQLMODIFYFILE", "SQL modify file"}};

// Compared without regard to case. IsLibraryDriver and LibraryFileName both rely on its length to
// cut the extension off.
const QString kLibraryExtension = QStringLiteral(".DLL");

// Gives the member pointer of a key as type T. std::get throws std::bad_variant_access when the
// field holds another type, so a kKeys row whose kind and field disagree shows up at the first
// load or save.
template <typename T>
T S::*FieldOf(const Key& key) {
  return std::get<T S::*>(key.field);
}

}  // namespace

// ---- Loading -----------------------------------------------------------------

void TKORDatabaseSettings::Clear() {
  // The parameter lists have to be emptied because a load adds to them item by item; otherwise
  // parameters of the former definition would mix with the new ones. The single-value fields are
  // not reset here, as the loop over kKeys assigns them anew. ID stays too, since it names the
  // file to load.
  redbparams.Clear();
  fedbparams.Clear();
  moddbparams.Clear();
  IdxOrderCodeList.clear();
  IdxTypeCodeList.clear();
  IdxCaseCodeList.clear();
  IdxCompressionCodeList.clear();
  SeqCycleCodeList.clear();
  SeqOrderCodeList.clear();
  SeqCacheCodeList.clear();
  // The word list and its folded keys describe the same words, so they are emptied together, as
  // SetReservedWords also fills them together.
  m_reservedWords.clear();
  m_reservedWordKeys.clear();
  m_loadMessages.clear();
  // Set again only after the keys are read, so it stays empty when a load ends in an exception
  // because the definition file is not found.
  m_fileName.clear();
}

// Problems that a load can get past are collected here in the order they are met. Clear drops
// them, so the list tells about the latest load only.
void TKORDatabaseSettings::AddLoadMessage(const QString& message) { m_loadMessages.append(message); }

// Reads the definition of the target named by ID. A missing file is an error that throws, while a
// bad value inside the file becomes a load message and the load goes on. OnChange is called only
// when the load gets to its end.
void TKORDatabaseSettings::LoadFromFile() {
  // Runs before the checks below, so after a load that throws there the lists are empty while the
  // single-value fields still hold what they held before.
  Clear();
  // ID becomes part of a file name on the next line, so it has to pass as a plain name first.
  CheckPlainName(ID, Tr("target id"));
  const QString path = FindTargetFile(ID + QStringLiteral(".def"));
  if (path.isEmpty())
    throw EKORFileError(
        Tr("Database definition file \"%1.def\" not found. Project is based on a non existing target DBMS.").arg(ID));
  TKORIniFile ini;
  ini.LoadFromFile(path);
  // The short name is for the messages; m_fileName gets the full path.
  const QString fileName = QFileInfo(path).fileName();

  // Each pass assigns the field of its key, from the file or from the default, so nothing of a
  // definition loaded earlier stays in these fields.
  for (const Key& key : kKeys) {
    const QString section = QLatin1String(key.section);
    const QString name = QLatin1String(key.name);
    const QString defaultText = QLatin1String(key.defaultValue);
    // Read as text for the numeric and Bool keys too, so that a message can quote what the file
    // really says and not the value it was turned into.
    const QString text = ini.ReadString(section, name, defaultText);
    // The reason is a piece of a sentence that follows the file name, such as "is below 1". The
    // lambda only reports; the case that calls it has to see to the value itself.
    const auto badValue = [&](const QString& reason) {
      // All values go into a single arg call, which fills the places in one pass. With chained
      // calls a "%2" inside a value from the file would be taken for a place to fill.
      AddLoadMessage(Tr("The value \"%1\" of \"%2\" in section \"%3\" of \"%4\" %5; the default \"%6\" is used.")
                         .arg(text, name, section, fileName, reason, defaultText));
    };
    bool bad = false;
    switch (key.kind) {
      case KeyKind::Text:
      case KeyKind::OptionalText:
        this->*FieldOf<QString>(key) = text;
        break;
      case KeyKind::Bool:
        // The default text becomes a bool here: "1" gives true and any other text false.
        this->*FieldOf<bool>(key) = ini.ReadBool(section, name, defaultText == QLatin1String("1"), &bad);
        if (bad) badValue(Tr("is not a number"));
        break;
      case KeyKind::NameLength: {
        // A value that is a number but too small passes ReadInteger, so the range needs its own
        // test. With maxtablenamelength=0 the value is not bad but below 1, a message is added and
        // the table's 30 is stored.
        int value = ini.ReadInteger(section, name, defaultText.toInt(), &bad);
        if (bad) {
          badValue(Tr("is not a number"));
        } else if (value < 1) {
          // A limit below 1 leaves no name that could pass the name check.
          badValue(Tr("is below 1"));
          value = defaultText.toInt();
        }
        this->*FieldOf<int>(key) = value;
        break;
      }
      case KeyKind::CaseMode:
        this->*FieldOf<TCaseMode>(key) = CaseModeFromName(text);
        if (!CaseModeNames().contains(text)) badValue(Tr("is not a case mode"));
        break;
      case KeyKind::TargetType: {
        // SameText decides what counts as known. A known type keeps the spelling of the file,
        // since the field is text and a save writes it back; an unknown one is replaced by the
        // default, "SQL".
        const bool known = std::any_of(TargetTypeNames.cbegin(), TargetTypeNames.cend(),
                                       [&text](QLatin1String typeName) { return SameText(typeName, text); });
        this->*FieldOf<QString>(key) = known ? text : defaultText;
        if (!known) badValue(Tr("is not a target type"));
        break;
      }
      case KeyKind::PrefixSet:
        // Words that are not in kPrefixWords are passed over without a load message.
        this->*FieldOf<TKORObjectTypeSet>(key) = PrefixTargetsFromText(text);
        break;
      case KeyKind::Parameters: {
        // A reference, so that the parameters go straight into the member, which Clear has
        // emptied.
        TKORSettingsList& parameters = this->*FieldOf<TKORSettingsList>(key);
        for (const QString& item : SplitString(text, QStringLiteral(";"))) {
          // Skips the empty pieces that a closing ";" or a doubled one leaves, which would
          // otherwise be handed on as parameters.
          if (item.trimmed().isEmpty()) continue;
          try {
            // Added one at a time so that a refused item costs only itself: the items before it
            // are already stored and those after it still get their turn.
            parameters.AddFromNameValueLines({item});
          } catch (const EKORError& e) {
            AddLoadMessage(Tr("The parameter \"%1\" of \"%2\" in section \"%3\" of \"%4\" is left out: %5")
                               .arg(item, name, section, fileName, e.Message()));
          }
        }
        break;
      }
      case KeyKind::Codes:
        // Here the list is the field itself and a save joins it again. The four index code keys
        // work differently: their text is the field, and their lists are derived after the loop.
        this->*FieldOf<QStringList>(key) = SplitString(text, QStringLiteral(";"));
        break;
      // The order of the replacements matters. CR LF shrinks to LF before single CRs are changed,
      // or one break would turn into two. Traced for a#13#10b, CR, c: the code gives a CR LF b CR
      // c, then a LF b CR c, then a LF b LF c, and at the end both breaks are CR LF.
      case KeyKind::TriggerTemplate:
        // A bare CR that an editor left inside the line is a line break too, as
        // a save writes it: what is read and saved reads back the same.
        this->*FieldOf<QString>(key) = QString(text)
                                           .replace(kLineBreakCode, kLineBreak)
                                           .replace(kLineBreak, QStringLiteral("\n"))
                                           .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                           .replace(QLatin1Char('\n'), kLineBreak);
        break;
      case KeyKind::SimulateAutoNumber: {
        // The 0 repeats the default in kKeys, and so does the 0 set below for a value out of
        // range. They have to agree, because the message quotes the table's default as the value
        // used.
        int value = ini.ReadInteger(section, name, 0, &bad);
        if (bad) {
          badValue(Tr("is not a number"));
        } else if (value < 0 || value > 3) {
          badValue(Tr("is not one of 0, 1, 2 and 3"));
          value = 0;
        }
        // The value is within 0 to 3 here or has been put back to 0, so the narrowing cast loses
        // nothing.
        this->*FieldOf<quint8>(key) = static_cast<quint8>(value);
        break;
      }
      case KeyKind::RefInt:
        // Letters that stand for no action are ignored without a load message.
        this->*FieldOf<quint8>(key) = RefIntSetFromText(text);
        break;
    }
  }

  // The program loads the target library named here from its own folder: only
  // a plain file name may name it.
  if (IsLibraryDriver()) {
    try {
      CheckPlainName(drivername, Tr("target library"));
    } catch (const EKORNameError& e) {
      // The message has to be built before the name is cleared, as it quotes it. Once the name is
      // empty, IsLibraryDriver returns false and LibraryFileName returns an empty string.
      AddLoadMessage(Tr("The driver \"%1\" in section \"general\" of \"%2\" is refused: %3").arg(drivername, fileName, e.Message()));
      drivername.clear();
    }
  }

  // The lists are made from the text fields just read. A save writes the text fields, so code that
  // changes the codes has to change the text; a change to a list alone does not reach the file.
  IdxOrderCodeList = SplitString(idxordercodes, QStringLiteral(";"));
  IdxTypeCodeList = SplitString(idxtypecodes, QStringLiteral(";"));
  IdxCaseCodeList = SplitString(idxcasecodes, QStringLiteral(";"));
  IdxCompressionCodeList = SplitString(idxcompressioncodes, QStringLiteral(";"));

  m_fileName = path;
  LoadReservedWords();
  // Comes last so that the callback sees the derived lists, the file name and the reserved words
  // of the new definition. It is optional, hence the test.
  if (OnChange) OnChange(*this);
}

// Fills the reserved words from the file the definition names. Without a name there are no words
// and no message; a file that is refused or cannot be read gives a load message and leaves the
// words empty, so the load of the definition itself still succeeds.
void TKORDatabaseSettings::LoadReservedWords() {
  // Cleared before any of the early returns, so words of another file cannot stay behind when this
  // one cannot be read.
  m_reservedWords.clear();
  m_reservedWordKeys.clear();
  QString name = reservedwordsfile.trimmed();
  if (name.isEmpty()) return;
  // Puts both kinds of separator into one form, so that a single test for "/" tells a path from a
  // bare name.
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString path;
  // A name with a separator is used as a path as it stands; only a bare name is looked up among
  // the target files.
  if (name.contains(QLatin1Char('/'))) {
    path = name;
  } else {
    try {
      path = FindTargetFile(name);
    } catch (const EKORNameError& e) {
      AddLoadMessage(Tr("The reserved-words file \"%1\" of target \"%2\" is refused: %3").arg(reservedwordsfile, ID, e.Message()));
      return;
    }
  }
  QString text;
  // FindTargetFile gives an empty path for a file it does not find. That and a failed read end in
  // the same message below.
  bool readable = !path.isEmpty();
  if (readable) {
    try {
      text = ReadDefinitionFile(path);
    } catch (const EKORFileError&) {
      readable = false;
    }
  }
  if (!readable) {
    AddLoadMessage(Tr("The reserved-words file \"%1\" of target \"%2\" cannot be read; names are not checked "
                      "against reserved words.")
                       .arg(reservedwordsfile, ID));
    return;
  }
  QStringList words;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    // Trimming also takes off the CR that is left at the end of a line when a file with CR LF
    // breaks is split at LF.
    const QString word = line.trimmed();
    if (!word.isEmpty()) words.append(word);
  }
  SetReservedWords(words);
}

// Replaces both forms of the words at once: the list keeps spelling, order and repeats, while the
// keys hold the folded form. Two spellings that fold to the same name share one key, so the two
// can differ in size.
void TKORDatabaseSettings::SetReservedWords(const QStringList& words) {
  m_reservedWords = words;
  m_reservedWordKeys.clear();
  m_reservedWordKeys.reserve(words.size());
  for (const QString& word : words) m_reservedWordKeys.insert(FoldName(word));
}

// ---- Saving ------------------------------------------------------------------

QString TKORDatabaseSettings::SaveToFile() const {
  CheckPlainName(ID, Tr("target id"));
  // Only the definition file is written. The reserved words are not saved here, just the name of
  // their file, which is one of the keys.
  const QString fileName = ID + QStringLiteral(".def");
  // Start from the target's current file so that comments and keys of other
  // programs survive; the user's copy, when there is one, is the current file.
  TKORIniFile ini;
  // With no file yet, ini stays blank and the new file is made from kKeys alone.
  const QString current = FindTargetFile(fileName);
  if (!current.isEmpty()) ini.LoadFromFile(current);

  for (const Key& key : kKeys) {
    QString text;
    switch (key.kind) {
      case KeyKind::Text:
      case KeyKind::TargetType:
        text = this->*FieldOf<QString>(key);
        break;
      case KeyKind::OptionalText:
        // A key later than the definitions of other programs and older
        // versions: their files stay as they were without it.
        text = this->*FieldOf<QString>(key);
        // An empty text is still written when the file has the key, because skipping it would
        // leave the old value in force. Only a key that is both empty and absent is passed over.
        if (text.isEmpty() && !ini.ValueExists(QLatin1String(key.section), QLatin1String(key.name))) continue;
        break;
      case KeyKind::Bool:
        text = BoolToOneZero(this->*FieldOf<bool>(key));
        break;
      case KeyKind::NameLength:
        text = QString::number(this->*FieldOf<int>(key));
        break;
      case KeyKind::CaseMode:
        // The enum value serves as the index into CaseModeNames, so the order of the names has to
        // follow the numbers of TCaseMode.
        text = CaseModeNames().value(static_cast<int>(this->*FieldOf<TCaseMode>(key)));
        break;
      case KeyKind::PrefixSet:
        text = PrefixTargetsToText(this->*FieldOf<TKORObjectTypeSet>(key));
        break;
      case KeyKind::Parameters: {
        // The parameters carry what a run was given; a password given there
        // stays in memory. The key stays, so the parameter is still offered.
        TKORSettingsList parameters;
        // Works on a copy, so that blanking the password for the file does not touch the settings
        // in use.
        parameters.Assign(this->*FieldOf<TKORSettingsList>(key));
        // The test keeps a definition that has no PASSWORD parameter from being handled as if it
        // had one.
        if (parameters.IndexOf(QStringLiteral("PASSWORD")) >= 0)
          parameters.StoreValue(QStringLiteral("PASSWORD"), QString());
        text = parameters.GetText();
        break;
      }
      case KeyKind::Codes:
        text = JoinStrings(this->*FieldOf<QStringList>(key), QStringLiteral(";"));
        break;
      // CR LF has to go first. If single LFs were replaced before it, the CR of a pair would be
      // left over and become a second code, so one break would be read back as two.
      case KeyKind::TriggerTemplate:
        // Every line break, whichever form an editor left, becomes the file's code.
        text = QString(this->*FieldOf<QString>(key))
                   .replace(kLineBreak, kLineBreakCode)
                   .replace(QLatin1Char('\n'), kLineBreakCode)
                   .replace(QLatin1Char('\r'), kLineBreakCode);
        break;
      case KeyKind::SimulateAutoNumber:
        text = QString::number(this->*FieldOf<quint8>(key));
        break;
      case KeyKind::RefInt:
        text = RefIntSetToText(this->*FieldOf<quint8>(key));
        break;
    }
    ini.WriteString(QLatin1String(key.section), QLatin1String(key.name), text);
  }
  // The file written need not be the one read above, so the path is returned to the caller.
  // m_fileName keeps naming the file of the last load, as this method changes no member.
  const QString target = TargetFileForWriting(fileName);
  ini.SaveToFile(target);
  return target;
}

// Tells whether two settings hold the same definition. The file name and the load messages are not
// compared, so the same content loaded from two places counts as equal.
bool TKORDatabaseSettings::SameDefinition(const TKORDatabaseSettings& other) const {
  // These are not fields of kKeys, so the walk over the table below would miss them. The reserved
  // words are compared as lists: the same words in another order count as a difference.
  if (ID != other.ID || IdxOrderCodeList != other.IdxOrderCodeList || IdxTypeCodeList != other.IdxTypeCodeList ||
      IdxCaseCodeList != other.IdxCaseCodeList || IdxCompressionCodeList != other.IdxCompressionCodeList ||
      m_reservedWords != other.m_reservedWords)
    return false;
  // std::visit calls this with the member pointer of a key in its real type, so one lambda serves
  // all field types. Parameter lists are compared through their text, the other fields with their
  // own ==.
  const auto same = [this, &other](auto field) {
    if constexpr (std::is_same_v<decltype(field), TKORSettingsList S::*>)
      return (this->*field).GetText() == (other.*field).GetText();
    else
      return this->*field == other.*field;
  };
  return std::all_of(std::begin(kKeys), std::end(kKeys),
                     [&same](const Key& key) { return std::visit(same, key.field); });
}

// ---- Names and literals --------------------------------------------------------

namespace {
// True when the text between the brackets (or quotes) holds the closing one
// only in pairs, so that the quoted text ends exactly at the last character.
bool ClosingBracketOnlyDoubled(QStringView inner, const QString& end) {
  // The closing text must not be empty: it would be found at 0 again and again and the loop would
  // not end. BracketName tests for that first, and QuoteLiteral passes a single character.
  qsizetype from = 0;
  while (true) {
    const qsizetype at = inner.indexOf(end, from);
    if (at < 0) return true;
    // A pair is stepped over as a whole, so three in a row count as a pair and a single one. With
    // "]" as the end, "a]]b" gives true: the pair is found at 1, the search goes on at 3 and finds
    // nothing. "a]]]" gives false, because the one at 3 has no partner.
    if (inner.mid(at + end.size()).startsWith(end)) {
      from = at + 2 * end.size();
      continue;
    }
    return false;
  }
}
}  // namespace

// Puts a name between the target's brackets and doubles closing ones inside it. With "[" and "]",
// "a]b" becomes "[a]]b]". A name that is already bracketed comes back unchanged, so a second call
// does no harm.
QString TKORDatabaseSettings::BracketName(const QString& name) const {
  if (name.isEmpty() || (BRACKETBEGIN.isEmpty() && BRACKETEND.isEmpty())) return name;
  // The length test below needs this sum. Where both brackets are the same character, a name that
  // is just that character both starts and ends with it, yet it is not a bracketed name.
  const qsizetype frame = BRACKETBEGIN.size() + BRACKETEND.size();
  // Starting and ending with brackets is not enough. In "[a]b]" the inner "]" stands alone, so the
  // text is taken as a plain name and becomes "[[a]]b]]]".
  if (name.size() >= frame && name.startsWith(BRACKETBEGIN) && name.endsWith(BRACKETEND) &&
      (BRACKETEND.isEmpty() ||
       ClosingBracketOnlyDoubled(QStringView(name).mid(BRACKETBEGIN.size(), name.size() - frame), BRACKETEND)))
    return name;
  // Names hardly ever hold the closing bracket: the name goes in as it is.
  // Every name of a script passes here, and a bracket is mostly one
  // character, found without a general string search.
  const bool holdsEnd = BRACKETEND.size() == 1 ? name.contains(BRACKETEND.front()) : name.contains(BRACKETEND);
  if (BRACKETEND.isEmpty() || !holdsEnd) return BRACKETBEGIN % name % BRACKETEND;
  QString inner = name;
  const QString doubled = BRACKETEND + BRACKETEND;
  inner.replace(BRACKETEND, doubled);
  return BRACKETBEGIN % inner % BRACKETEND;
}

// Undoes BracketName: "[a]]b]" gives "a]b". A name without the full frame, or a target without an
// opening bracket, gives the name back as it is.
QString TKORDatabaseSettings::UnbracketName(const QString& name) const {
  if (name.isEmpty() || BRACKETBEGIN.isEmpty()) return name;
  const qsizetype frame = BRACKETBEGIN.size() + BRACKETEND.size();
  if (name.size() < frame || !name.startsWith(BRACKETBEGIN) || !name.endsWith(BRACKETEND)) return name;
  QString inner = name.mid(BRACKETBEGIN.size(), name.size() - frame);
  // Pairs are halved only after the frame is cut off; otherwise a pair made of the last inner
  // character and the closing bracket could be halved as well.
  if (!BRACKETEND.isEmpty()) inner.replace(BRACKETEND + BRACKETEND, BRACKETEND);
  return inner;
}

// Depends on the template of the CREATE TABLE command: the placeholder has to occur in it, in any
// case of letters, and table options have to be enabled.
bool TKORDatabaseSettings::CreatesGlobalTemporaryTables() const {
  return enabletableoptions && SQLCreateTable.contains(QLatin1StringView("%globaltemporary%"), Qt::CaseInsensitive);
}

// Turns a text into a literal of the target. With ' as the quote, it's becomes 'it''s'. An empty
// text stays empty and does not become a pair of quotes, so a caller can still tell that there is
// no value.
QString TKORDatabaseSettings::QuoteLiteral(const QString& text) const {
  if (text.isEmpty()) return text;
  QString inner = text;
  // One pair of outer quotes, single or double, is taken as notation and not as part of the value,
  // so "x" in double quotes becomes 'x' on a target that quotes with '. The size test keeps a lone
  // quote character from being cut as a pair.
  if (inner.size() >= 2 && inner.front() == inner.back() &&
      (inner.front() == QLatin1Char('\'') || inner.front() == QLatin1Char('"')))
    inner = inner.mid(1, inner.size() - 2);
  // Only the first character of QUOTE counts, and an empty QUOTE means the single quote.
  const QChar quote = QUOTE.isEmpty() ? QLatin1Char('\'') : QUOTE.front();
  // A text that already is a literal of this target (a default read from a
  // script, 'it''s') stays as written: quoting it again would double its
  // quotes. Where a backslash escapes, a text holding one is quoted anew.
  if (text.size() >= 2 && text.front() == quote && text.back() == quote &&
      ClosingBracketOnlyDoubled(QStringView(text).mid(1, text.size() - 2), QString(quote)) &&
      !(ESCAPEBACKSLASH && text.contains(QLatin1Char('\\'))))
    return text;
  // Works on the text without its outer quotes. With backslash escapes on, 'a\\b' written with one
  // backslash comes out with two, so the target reads back one.
  if (ESCAPEBACKSLASH) inner.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  inner.replace(quote, QString(2, quote));
  return quote + inner + quote;
}

// ---- Target type and driver ----------------------------------------------------

TKORTargetType TKORDatabaseSettings::TargetType() const { return TargetTypeFromName(targettype); }

// The name has to be longer than the extension, so ".dll" alone does not count as a library. The
// length cut in LibraryFileName therefore leaves at least one character.
bool TKORDatabaseSettings::IsLibraryDriver() const {
  return drivername.size() > kLibraryExtension.size() && drivername.endsWith(kLibraryExtension, Qt::CaseInsensitive);
}

// Derives the library's file name from the driver name: "Sample.dll" gives "libSample.so". An
// empty result means that the driver is no library or that its name holds a character that is not
// allowed.
QString TKORDatabaseSettings::LibraryFileName() const {
  if (!IsLibraryDriver()) return {};
  // Only a bare name of letters, digits and "_" maps to a file: nothing in a
  // definition may point the program at code outside its own folder.
  const QString name = drivername.chopped(kLibraryExtension.size());
  // The limit of 128 is needed because isLetterOrNumber also accepts letters and digits of other
  // scripts. A dot, a space or a separator ends the search with an empty result.
  for (const QChar c : name)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_') return {};
  return QStringLiteral("lib") + name + QStringLiteral(".so");
}

// ---- Sets as text --------------------------------------------------------------

TKORObjectTypeSet PrefixTargetsFromText(const QString& text) {
  // Starts with no type set, so an empty text gives an empty set. A repeated word sets the same
  // bit again and changes nothing.
  TKORObjectTypeSet set = 0;
  for (const QString& word : SplitString(text, QStringLiteral(";")))
    for (const PrefixWord& prefix : kPrefixWords)
      if (SameText(word, QLatin1String(prefix.word))) set |= ObjectTypeBit(prefix.type);
  return set;
}

// The words come out in table order, whatever order the text had: "Index;Entity" is read and then
// written as "Entity;Index".
QString PrefixTargetsToText(TKORObjectTypeSet set) {
  QStringList words;
  for (const PrefixWord& prefix : kPrefixWords)
    if (set & ObjectTypeBit(prefix.type)) words.append(QLatin1String(prefix.word));
  return JoinStrings(words, QStringLiteral(";"));
}

// Looks for each letter anywhere in the text, so order and repeats do not matter, but case does:
// "RC" adds Restrict and Cascade, while "rc" adds neither.
TKORReferentialActionSet RefIntSetFromText(const QString& text) {
  // None is part of the set even for an empty text.
  TKORReferentialActionSet set = ReferentialActionBit(TKORReferentialAction::None);
  for (const RefIntLetter& letter : kRefIntLetters)
    if (text.contains(letter.letter)) set |= ReferentialActionBit(letter.action);
  return set;
}

// The None bit has no letter, so a set holding only that bit becomes an empty text, which reads
// back as the same set.
QString RefIntSetToText(TKORReferentialActionSet set) {
  QString text;
  for (const RefIntLetter& letter : kRefIntLetters)
    if (set & ReferentialActionBit(letter.action)) text += letter.letter;
  return text;
}

// ---- Connection-parameter keys ---------------------------------------------------

namespace {
// Appends to strings the values of those parameters that the definition has and keys lists, and
// returns how many it added. The definition decides names and order; values only supplies the
// contents. What strings already holds stays, so one list can be filled by several calls. The
// entries of keys have to be in upper case.
int CollectParamValues(const TKORSettingsList& definition, const TKORSettingsList& values, QStringList& strings,
                       const QStringList& keys, bool keepEmpty) {
  int count = 0;
  for (int i = 0; i < definition.Count(); ++i) {
    const QString name = definition.GetName(i);
    if (!keys.contains(UpperText(name))) continue;
    const QString value = values.GetValue(name);
    // With keepEmpty a parameter without a value still adds an entry, an empty one, and is
    // counted.
    if (value.isEmpty() && !keepEmpty) continue;
    strings.append(value);
    ++count;
  }
  return count;
}
}  // namespace

// Collects only the files that have been given a value. They come in the order of the definition,
// not in that of the keys below.
int GetFileParamValues(const TKORSettingsList& definition, const TKORSettingsList& values, QStringList& strings) {
  static const QStringList keys = {QStringLiteral("SQLCREATEFILE"), QStringLiteral("SQLMODIFYFILE"),
                                   QStringLiteral("SQLDROPFILE"), QStringLiteral("DATABASEFILE")};
  return CollectParamValues(definition, values, strings, keys, false);
}

// Unlike the file values, a directory parameter that the definition offers is counted even while
// it is empty, so a result of 0 means that the definition has no such parameter.
int GetDirectoryParamValues(const TKORSettingsList& definition, const TKORSettingsList& values, QStringList& strings) {
  static const QStringList keys = {QStringLiteral("DATABASEDIRECTORY")};
  return CollectParamValues(definition, values, strings, keys, true);
}

// Finds a key in any case of letters and returns its caption in the current language, or an empty
// string for a key that is not in the table.
QString ParamCaption(const QString& key) {
  const QString upper = UpperText(key);
  for (const ParamKey& param : kParamKeys)
    if (upper == QLatin1String(param.key)) return QCoreApplication::translate("DatabaseSettings", param.caption);
  return {};
}

// The way back from ParamCaption. The caption has to match exactly and be in the language in use
// now, because the table is translated again for the comparison. An unknown caption gives an empty
// string.
QString ParamKeyFromCaption(const QString& caption) {
  for (const ParamKey& param : kParamKeys)
    if (caption == QCoreApplication::translate("DatabaseSettings", param.caption)) return QLatin1String(param.key);
  return {};
}
