#pragma once

#include "zObjectTypes.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class TKORAttribute;
class TKORCodeObject;
class TKORConstraint;
class TKORDataType;
class TKORDatabaseObject;
class TKORDatabaseObjectsList;
class TKORDatabaseSettings;
class TKORDomain;
class TKOREntity;
class TKORIndex;
class TKORNamedObject;
class TKORSequence;
class TKORTrigger;

// The placeholder/value pairs of one fill, in the order they are filled.
using TTemplateValues = QList<QPair<QString, QString>>;

// Fills the target's statement templates (section sqlcommands of the
// definition file) for one model object each.
//
// A template holds %word% placeholders, found without regard to case at every
// occurrence; a placeholder the operation does not know stays in the text.
// Optional sections "{...}" are dropped whole when a placeholder inside is
// filled with the empty text, and lose only their braces otherwise. A template
// writes a line break as "#13#10" and a literal brace as "<#" or "#>".
//
// Every fill is one pass over the template (ReplaceTemplateValues): a value
// that goes in is never scanned again, so a description or a check text that
// holds "%tablename%", braces, "#13#10" or "<#" comes out exactly as written
// and never opens or closes a section. Each value is escaped by its kind, here
// and nowhere else: names are identifiers in the target's brackets
// (BracketName doubles the closing bracket), descriptions are literals in the
// target's quote (QuoteLiteral doubles it), numbers are decimal, and the SQL a
// user wrote (check and default expressions, table and index options, table
// scripts, the bodies of views, procedures and triggers) goes in as it stands.
//
// The code of a view, procedure or trigger is a template of its own: the
// placeholders of its object in it ("CREATE VIEW %viewname% AS") are filled,
// with plain replacement (no sections, no "#13#10"), before the code goes into
// the statement. Texts built from further templates (the columns of a table,
// the columns of an index, inline constraints) are filled each in their own
// pass and go into the statement like any other value.
//
// Filling reads the model and changes only the marks: a constraint or index
// that went into a statement gets GeneratedMark 2, an object whose description
// went into one DescriptionMark 2. An empty template gives the empty text and
// marks nothing. Nothing here throws.
class TKORTemplateFiller {
public:
  TKORTemplateFiller() = default;
  explicit TKORTemplateFiller(const TKORDatabaseSettings* settings) : m_databaseSettings(settings) {}

  // The target definition: brackets, quote, terminator and the templates the
  // fills embed (SQLCreateColumn, SQLIndexColumn and the constraint
  // templates). Not owned. Without one, names go in without brackets, literals
  // in single quotes and the terminator is empty.
  const TKORDatabaseSettings* DatabaseSettings() const { return m_databaseSettings; }
  void SetDatabaseSettings(const TKORDatabaseSettings* settings) { m_databaseSettings = settings; }
  // The older model while a database is modified (its data dictionary); the
  // %old...name% placeholders take the name of the object's counterpart there
  // (FindCorresponding), the empty text when there is none. Without it those
  // placeholders stay in the text. Not owned.
  const TKORDatabaseObjectsList* OldDictionary() const { return m_oldDictionary; }
  void SetOldDictionary(const TKORDatabaseObjectsList* dictionary) { m_oldDictionary = dictionary; }
  // Table constraints that %tableconstraints% leaves out, because the caller
  // adds them later on their own (a check that reads a table not made yet).
  // Not owned; none when null.
  void SetDeferredConstraints(const QSet<const TKORConstraint*>* constraints) { m_deferredConstraints = constraints; }
  // While set, an empty description fills its placeholder with the empty
  // literal instead of nothing: a comment statement that removes a
  // description must still be a whole statement (COMMENT ... IS '').
  bool EmptyDescriptionAsLiteral() const { return m_emptyDescriptionAsLiteral; }
  void SetEmptyDescriptionAsLiteral(bool value) { m_emptyDescriptionAsLiteral = value; }

  // SQLCreateTable, SQLDropTable, SQLRenameTable, SQLModifyTableComment,
  // SQLCreateTempTable, SQLCopyData. %tablecolumns% and %temptablecolumns%
  // fill SQLCreateColumn and SQLCreateTempTableColumn for every column;
  // %pkconstraint% and %tableconstraints% mark the constraints they emit.
  // %globaltemporary% is "GLOBAL TEMPORARY" for a table whose options begin
  // with ON COMMIT, else empty.
  QString FillTable(TKOREntity& entity, const QString& statementTemplate) const;
  // The column statements (SQLCreateColumn, SQLAddColumn, SQLDropColumn,
  // SQLModify..., SQLRenameColumn, SQLModifyColumnComment, ...). The column's
  // default, check and not-null constraints are marked when the template
  // emits them. A column that follows a domain has the domain's bracketed name
  // for %datatype%.
  QString FillColumn(TKORAttribute& attribute, const QString& statementTemplate) const;
  // The data-type placeholders alone (%physicaldatatype%, %length%, ...); no
  // %terminator%, and the template's "#13#10", "<#" and "#>" stay as written.
  QString FillDataType(const TKORDataType& dataType, const QString& statementTemplate) const;
  // SQLCreateIndex, SQLDropIndex. %indexcolumns% fills SQLIndexColumn for every
  // column of the index (the bracketed column name when the target has no
  // SQLIndexColumn).
  QString FillIndex(TKORIndex& index, const QString& statementTemplate) const;
  // FillIndex, then GeneratedMark 2 unless the template is empty.
  QString FillIndexAndMark(TKORIndex& index, const QString& statementTemplate) const;
  // SQLIndexColumn for one column of the index.
  QString FillIndexColumn(const TKORIndex& index, const TKORAttribute& attribute,
                          const QString& statementTemplate) const;
  // SQLKeyColumn for one column of the table's primary key.
  QString FillKeyColumn(const TKOREntity& entity, const TKORAttribute& attribute,
                        const QString& statementTemplate) const;
  // The drop and modify templates of constraints.
  QString FillConstraint(TKORConstraint& constraint, const QString& statementTemplate) const;
  // FillConstraint, then GeneratedMark 2 unless the template is empty: the
  // create and add templates of constraints.
  QString FillConstraintAndMark(TKORConstraint& constraint, const QString& statementTemplate) const;
  // SQLCreateDomain, SQLDropDomain, SQLModifyDomain..., SQLRenameDomain, with
  // the SQL Server helpers %mssqlrule%, %mssqldefault%, %mssqladdtype%,
  // %mssqlbindrule% and %mssqlbindefault%.
  QString FillDomain(TKORDomain& domain, const QString& statementTemplate) const;
  // SQLCreateSequence, SQLDropSequence, with the Oracle helpers %oraseqmax%,
  // %oraseqmin% and %oraseqcache%.
  QString FillSequence(const TKORSequence& sequence, const QString& statementTemplate) const;
  // SQLCreateTrigger, SQLDropTrigger. The autonumber trigger of a column also
  // takes the column's placeholders and those of the column's sequence.
  QString FillTrigger(TKORTrigger& trigger, const QString& statementTemplate) const;
  // SQLCreateView, SQLDropView (%viewcode%, %viewname%); SQLCreateProcedure,
  // SQLDropProcedure (%proccode%, %procname%).
  QString FillView(const TKORCodeObject& view, const QString& statementTemplate) const;
  QString FillProcedure(const TKORCodeObject& procedure, const QString& statementTemplate) const;
  // The code of a trigger, view or procedure with its object's own
  // placeholders filled, as %triggercode%, %viewcode% and %proccode% receive
  // it: what the code reads like in the script, for reports.
  QString TriggerCode(TKORTrigger& trigger) const;
  QString ViewCode(const TKORCodeObject& view) const;
  QString ProcedureCode(const TKORCodeObject& procedure) const;
  // A table's begin or end script with every %tablename% (any case) replaced by
  // the table's bracketed name; nothing else in it changes.
  QString FillTableScript(const TKOREntity& entity, const QString& script) const;

  // The name as an identifier of the target; the schema name, a dot and the
  // name, each bracketed, when the object has a schema name.
  QString BracketedName(const TKORDatabaseObject& object) const;
  // A description as a literal of the target, on one line: quoted, and every
  // line break (CR LF, CR or LF) written as a blank. Empty stays empty.
  QString DescriptionLiteral(const QString& description) const;

private:
  class TFillValues;

  const TKORDatabaseSettings& Settings() const;
  // The fill of the template with the values, and the template's own escapes.
  static QString Fill(const QString& statementTemplate, const TTemplateValues& values);
  // FillColumn appended to `out`.
  void AppendColumn(QString& out, TKORAttribute& attribute, const QString& statementTemplate) const;
  static void AddDataTypeValues(const TKORDataType& dataType, TFillValues& values);
  void AddColumnValues(TKORAttribute& attribute, TFillValues& values) const;
  void AddSequenceValues(const TKORSequence& sequence, TFillValues& values) const;
  // The placeholders a trigger's code and statements share.
  void AddTriggerValues(TKORTrigger& trigger, TFillValues& values) const;
  // The placeholders of a view's or procedure's code: its name and the terminator.
  TTemplateValues CodeObjectValues(const char* namePlaceholder, const TKORCodeObject& object) const;
  // The indexes that must stand in the table statement as the key of its
  // autonumber columns (SQLCreateTableIndex).
  QList<TKORIndex*> AutoNumberKeyIndexes(TKOREntity& entity) const;
  // The "when present" steps of the old names (only with an old model) and of
  // descriptions (which mark the object).
  void AddOldName(TFillValues& values, const QString& placeholder, const TKORNamedObject& object) const;
  void AddDescription(TFillValues& values, const QString& placeholder, TKORDatabaseObject& object) const;

  const TKORDatabaseSettings* m_databaseSettings = nullptr;
  const QSet<const TKORConstraint*>* m_deferredConstraints = nullptr;
  const TKORDatabaseObjectsList* m_oldDictionary = nullptr;
  bool m_emptyDescriptionAsLiteral = false;
};

// The data-type placeholders of FillDataType with their values, in fill order.
TTemplateValues DataTypeValues(const TKORDataType& dataType);

// While one stands on a thread, the fills there note each description mark
// they set, and it puts every one back as it was when it ends: a comparison
// fills statements to compare them and is no generation run. One made while
// another stands takes the notes until it ends.
class TKORDescriptionMarksKeeper {
public:
  TKORDescriptionMarksKeeper();
  ~TKORDescriptionMarksKeeper();
  TKORDescriptionMarksKeeper(const TKORDescriptionMarksKeeper&) = delete;
  TKORDescriptionMarksKeeper& operator=(const TKORDescriptionMarksKeeper&) = delete;

  // The mark of the object, about to be set by a fill, noted by the keeper
  // that stands; nothing when none does.
  static void Note(TKORDatabaseObject& object);

private:
  TKORDescriptionMarksKeeper* m_outer;
  QList<QPair<TKORDatabaseObject*, quint8>> m_marks;
};

// The clause of a referential action: "ON DELETE CASCADE" and so on; empty for
// None (and for a value outside the enumeration).
QString DeleteRuleText(TKORReferentialAction action);
QString UpdateRuleText(TKORReferentialAction action);

// Template text helpers. A template holds a literal brace as "<#" or "#>" and a
// line break as "#13#10"; RestoreTemplateText turns them into the characters
// (in that order of precedence, in one pass). ProtectBraces writes the braces
// of a text in the template form, ProtectBracesAndLineBreaks also puts a blank
// for every line break: what a text needs to become part of a template itself.
// Values given to the fills need neither: the fills never scan a value.
QString ProtectBraces(const QString& text);
QString ProtectBracesAndLineBreaks(const QString& text);
QString RestoreTemplateText(const QString& text);

// The text with every whole word "value" (any case) outside string literals,
// quoted and bracketed identifiers written "@value", as a SQL Server rule names
// the value it checks. "evaluate", "@value", 'value' and [value] stay.
QString MsSqlRuleValueText(const QString& checkText);
