#pragma once

#include "zObjectTypes.h"
#include "zSettingsList.h"
#include "zStrings.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// A set of object types: bit n set when type n is a member.
using TKORObjectTypeSet = quint32;
// A set of referential actions: bit n set when action n (TKORReferentialAction) is allowed.
using TKORReferentialActionSet = quint8;

constexpr TKORObjectTypeSet ObjectTypeBit(TKORObjectType type) { return TKORObjectTypeSet(1) << type; }
constexpr TKORReferentialActionSet ReferentialActionBit(TKORReferentialAction action) {
  return static_cast<TKORReferentialActionSet>(1u << static_cast<unsigned>(action));
}

// One target's definition file ("<id>.def") in memory: script syntax, prefixes,
// connection parameters, key behaviour, name lengths, supported features,
// index and sequence codes, referential actions and the statement templates.
//
// The fields bear the names of the file's keys and are read and written as a
// plain record; the lists and sets derived from texts are made by
// LoadFromFile. A default-constructed object holds empty texts, zeros and
// empty lists, as the file's defaults apply only to a load.
//
// Definition files are looked up by DefinitionsFolders() (zTargetDatabases.h):
// the user's definitions folder before the program's. A save always goes to the
// user's folder, which is the one the program may write.
class TKORDatabaseSettings {
public:
  using TChangeEvent = std::function<void(TKORDatabaseSettings& sender)>;

  TKORDatabaseSettings() = default;
  TKORDatabaseSettings(const TKORDatabaseSettings&) = delete;
  TKORDatabaseSettings& operator=(const TKORDatabaseSettings&) = delete;

  // Reads "<ID>.def" into every field; a missing key takes its default.
  // A value the program cannot use (a number that is not one, an unknown case
  // mode or target type, a name length below 1, a target library that is not a
  // plain file name) takes its default and leaves a line in LoadMessages(), as
  // does a missing reserved-words file. Throws EKORNameError when ID is not a
  // plain name, EKORFileError "Database definition file "<ID>.def" not found.
  // Project is based on a non existing target DBMS." when there is no such file
  // (the object is left cleared), and EKORFileError when it cannot be read.
  // Calls OnChange at the end.
  void LoadFromFile();
  // Writes every field to "<ID>.def" in the user's definitions folder, keeping
  // the comments, order and unknown keys of the file it was loaded from; existing
  // keys are replaced, missing ones added, in the order of the file's sections
  // and keys; a PASSWORD parameter is written with an empty value. Returns the
  // path written. Throws EKORNameError for an ID that is
  // not a plain name, EKORFormatError for a text the file cannot hold (a
  // character outside ISO-8859-1, a line break in a value other than the
  // autonumber trigger template) and EKORFileError when the file cannot be
  // written; the file on disk is never left half written.
  QString SaveToFile() const;
  // Reads `reservedwordsfile`: a bare file name is looked up in the definitions
  // folders, a path is used as it stands. A missing file leaves the list empty
  // and a line in LoadMessages().
  void LoadReservedWords();

  // Problems found by the last LoadFromFile, one sentence each; empty when none.
  const QStringList& LoadMessages() const { return m_loadMessages; }
  // The file the last LoadFromFile read; empty before.
  const QString& FileName() const { return m_fileName; }

  // The name quoted as an identifier: BRACKETBEGIN, the name with every
  // BRACKETEND inside doubled, BRACKETEND. Empty stays empty; with no brackets
  // the name is unchanged; a name already quoted this way (starts and ends with
  // the brackets, every BRACKETEND inside doubled) is returned as it is. So no
  // name can end the quoted identifier early and change the statement.
  QString BracketName(const QString& name) const;
  // The reverse of BracketName: a name quoted as BracketName makes it loses the
  // brackets and its doubled BRACKETENDs become single; any other name is
  // returned as it is.
  QString UnbracketName(const QString& name) const;
  // The text as a string literal: a text enclosed in single or double quotes
  // loses them first; the rest is enclosed in the first character of QUOTE ("'"
  // when QUOTE is empty), every occurrence of that character inside doubled,
  // and every backslash doubled too when ESCAPEBACKSLASH is set. Empty stays
  // empty.
  QString QuoteLiteral(const QString& text) const;
  // Whether the target creates a global temporary table from its ON COMMIT
  // option: it has table options and its SQLCreateTable holds
  // %globaltemporary%.
  bool CreatesGlobalTemporaryTables() const;

  // Whether every field of the definition file, the ID, the index codes and
  // the reserved words are the same in both: every statement is then filled
  // the same by either.
  bool SameDefinition(const TKORDatabaseSettings& other) const;
  // Whether the statement template holds the placeholder (any case): what a
  // target's templates have no place for, it cannot write.
  bool TemplateHas(QString TKORDatabaseSettings::*statement, QStringView placeholder) const {
    return (this->*statement).contains(placeholder, Qt::CaseInsensitive);
  }

  // The target type named by `targettype` ("SQL" when unknown).
  TKORTargetType TargetType() const;
  // True when `drivername` names a target library (it ends in ".DLL").
  bool IsLibraryDriver() const;
  // The file of the target library in the program's folder: "NexusDB2.DLL" ->
  // "libNexusDB2.so". Empty unless IsLibraryDriver() and the name before
  // ".DLL" is a bare name of ASCII letters, digits and "_".
  QString LibraryFileName() const;

  // The reserved words, in file order; IsReservedWord compares without regard to case.
  const QStringList& ReservedWords() const { return m_reservedWords; }
  bool IsReservedWord(const QString& word) const { return m_reservedWordKeys.contains(FoldName(word)); }
  void SetReservedWords(const QStringList& words);

  TChangeEvent OnChange;

  // ---- the definition file's fields ----------------------------------------

  QString ID;  // the target id; set by the caller before LoadFromFile

  // Section general.
  QString dbmsname;
  QString targettype;
  QString drivername;
  QString reservedwordsfile;
  QString invalidobjectnamechars;

  // The four index code texts split on ";".
  QStringList IdxOrderCodeList;
  QStringList IdxTypeCodeList;
  QStringList IdxCaseCodeList;
  QStringList IdxCompressionCodeList;

  // Section scriptelements.
  QString QUOTE;
  // The target reads a backslash inside a literal as an escape (MySQL's
  // default mode): literals double it, so a text arrives as written.
  bool ESCAPEBACKSLASH = false;
  QString BRACKETBEGIN;
  QString BRACKETEND;
  QString BLOCKCOMMENTBEGIN;
  QString BLOCKCOMMENTEND;
  QString LINECOMMENT;
  QString TERMINATOR;
  QString BLOCKTERMINATOR;
  // The lines a script runs through the target's command-line client writes
  // before and after a statement whose body holds the terminator (a trigger's
  // or procedure's code), so that the client sends it whole, closed by
  // BLOCKTERMINATOR; empty where the client needs none.
  QString BLOCKTERMINATORBEGIN;
  QString BLOCKTERMINATOREND;
  QString commit;
  TCaseMode internaltextformat = TCaseMode::Mixed;

  // Section prefixes.
  TKORObjectTypeSet applyprefixto = 0;

  // Sections reverseengineering, forwardengineering and modifydatabase.
  bool renativeimporteravailable = false;
  TKORSettingsList redbparams;
  QString refilefilter;
  QString reInfoText;
  TKORSettingsList fedbparams;
  QString fefilefilter;
  QString feinfotext;
  TKORSettingsList moddbparams;
  QString modfilefilter;
  QString modinfotext;

  // Section keybehaviour.
  bool pkautoindexed = false;
  bool fkautoindexed = false;
  bool pkalwaysnotnull = false;
  bool uniquealwaysnotnull = false;
  bool pkimplicitunique = false;
  bool autonumberalwaysindexed = false;
  bool autonumberalwayspk = false;
  bool autonumberalwaysnotnull = false;
  bool pkontop = false;
  bool fkonlytopk = false;
  bool indexesonkeysrequired = false;

  // Section namelengths.
  int maxtablenamelength = 0;
  int maxcolumnnamelength = 0;
  int maxindexnamelength = 0;
  int maxdomainnamelength = 0;
  int maxtriggernamelength = 0;
  int maxsequencenamelength = 0;
  int maxprocedurenamelength = 0;
  int maxviewnamelength = 0;
  int maxconstraintnamelength = 0;

  // Section supported.
  bool enableindexes = false;
  bool enablerefint = false;
  bool enabledomains = false;
  bool enabletriggers = false;
  bool enablesequences = false;
  bool enableviews = false;
  bool enableprocedures = false;
  bool enabletableoptions = false;
  bool enableindexoptions = false;
  // An index may stand on an expression, which its options hold in place of
  // columns (Firebird's COMPUTED BY).
  bool enableindexexpressions = false;
  bool enablerelationships = false;
  bool enablepkconstraintnames = false;
  bool enablefkconstraintnames = false;
  bool enableuniqueconstraintnames = false;
  bool enablechecktableconstraintnames = false;
  bool enablecheckcolumnconstraintnames = false;
  bool enablenotnullconstraintnames = false;
  bool enabledefaultconstraintnames = false;
  bool enabletableconstraints = false;
  bool enablecomments = false;
  bool enablecolumncollate = false;
  bool enablebeginendtablescripts = false;
  bool enablebeginendscripts = false;
  bool enablemodifydatabase = false;
  bool enablecomparedatabase = false;
  bool enablecommitoption = false;

  // Sections indexes and sequences.
  QString idxordercodes;
  QString idxtypecodes;
  QString idxcasecodes;
  QString idxcompressioncodes;
  QString seqlabel;
  QString seqslabel;
  bool EnableSeqIncrement = false;
  bool EnableSeqMin = false;
  bool EnableSeqMax = false;
  bool EnableSeqCache = false;
  QStringList SeqCycleCodeList;
  QStringList SeqOrderCodeList;
  QStringList SeqCacheCodeList;

  // Sections triggers and autonumber. The trigger template holds CR LF where
  // the file has "#13#10".
  QString autonumbertriggertemplate;
  QString autoinclabel;
  quint8 simulateautonumber = 0;

  // Section refint.
  TKORReferentialActionSet refintondelete = 0;
  TKORReferentialActionSet refintonupdate = 0;

  // Section sqlcommands: the statement templates, in file order. Empty means
  // the target has no such statement.
  QString SQLCreateTable;
  QString SQLCreateColumn;
  QString SQLCreateIndex;
  QString SQLCreateCheckConstraint;
  QString SQLCreateUniqueConstraint;
  QString SQLCreatePKConstraint;
  QString SQLCreateDefaultConstraint;
  QString SQLCreateNotNullConstraint;
  QString SQLIndexColumn;
  // One column of a primary key (%keycolumnname%, %keycolumnprefix%); empty:
  // the bracketed column name. A target whose keys take no prefix length
  // needs none.
  QString SQLKeyColumn;
  // An index written inside the table statement, for an autonumber column
  // whose only key is an index (autonumberalwaysindexed); empty: none.
  QString SQLCreateTableIndex;
  QString SQLCreateDomain;
  QString SQLCreateTrigger;
  QString SQLCreateSequence;
  QString SQLCreateProcedure;
  QString SQLCreateView;
  QString SQLCreateTempTable;
  QString SQLCopyData;
  QString SQLCreateTempTableColumn;
  QString SQLDropTable;
  QString SQLDropColumn;
  QString SQLDropConstraint;
  QString SQLDropPKConstraint;
  QString SQLDropFKConstraint;
  QString SQLDropUniqueConstraint;
  QString SQLDropCheckConstraint;
  QString SQLDropNotNullConstraint;
  QString SQLDropDefaultConstraint;
  QString SQLDropIndex;
  QString SQLDropDomain;
  QString SQLDropTrigger;
  QString SQLDropSequence;
  QString SQLDropProcedure;
  QString SQLDropView;
  QString SQLAddColumn;
  QString SQLAddCheckConstraint;
  QString SQLAddUniqueConstraint;
  QString SQLAddPKConstraint;
  QString SQLAddFKConstraint;
  QString SQLAddDefaultConstraint;
  QString SQLAddNotNullConstraint;
  QString SQLModifyColumnDataType;
  QString SQLModifyPosition;
  QString SQLModifyColumn;
  QString SQLModifyColumnSetDefault;
  QString SQLModifyColumnDropDefault;
  QString SQLModifyColumnSetNotNull;
  QString SQLModifyColumnDropNotNull;
  QString SQLModifyDomainDataType;
  QString SQLModifyDomainSetDefault;
  QString SQLModifyDomainDropDefault;
  QString SQLModifyDomainDropCheck;
  QString SQLModifyDomainAddCheck;
  QString SQLRenameTable;
  QString SQLRenameColumn;
  QString SQLRenameDomain;
  QString SQLModifyColumnComment;
  QString SQLModifyTableComment;

private:
  void Clear();
  void AddLoadMessage(const QString& message);

  QStringList m_reservedWords;
  QSet<QString> m_reservedWordKeys;  // FoldName of every reserved word
  QStringList m_loadMessages;
  QString m_fileName;
};

// applyprefixto: the words ENTITY, INDEX, TRIGGER, SEQUENCE and VIEW (any case)
// separated by ";" give the object types 1, 9, 7, 8 and 15; other words are ignored.
TKORObjectTypeSet PrefixTargetsFromText(const QString& text);
// "Entity", "Trigger", "Sequence", "Index", "View" of the members, in that
// order, joined by ";"; the empty set gives the empty text.
QString PrefixTargetsToText(TKORObjectTypeSet set);
// None always, plus Restrict, Cascade, Set Null and Set Default for each of "R",
// "C", "N" and "D" (case-sensitive) found anywhere in the text.
TKORReferentialActionSet RefIntSetFromText(const QString& text);
// The letters of the allowed actions in the order R, C, N, D.
QString RefIntSetToText(TKORReferentialActionSet set);

// Connection-parameter keys. The values of the file parameters (SQLCREATEFILE,
// SQLMODIFYFILE, SQLDROPFILE, DATABASEFILE) that `definition` names, taken from
// `values` and appended to `strings` when not empty; returns how many were appended.
int GetFileParamValues(const TKORSettingsList& definition, const TKORSettingsList& values, QStringList& strings);
// The same for DATABASEDIRECTORY, appended even when empty.
int GetDirectoryParamValues(const TKORSettingsList& definition, const TKORSettingsList& values, QStringList& strings);
// "Server name" for SERVERNAME and so on (key compared in upper case); empty for an unknown key.
QString ParamCaption(const QString& key);
// The key of a caption (exact comparison); empty for an unknown caption.
QString ParamKeyFromCaption(const QString& caption);
