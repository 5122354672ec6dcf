/*
 * Defines TDBRestructure's own behaviour, which is to accept each call and do no work. Methods
 * with a bool result return false, and those that return text, a list, a date or a pointer give an
 * empty or null value. No method calls another, so a change in one does not reach the rest.
 * TSQLConnection installs this class directly as its restructure object.
 */
#include "zRestructure.h"

#include "zDBConnection.h"

// The connection passes itself here while its own constructor runs and hands this object to
// SetRestructure as a unique_ptr. The pointer is therefore a back reference and must not own the
// connection.
TDBRestructure::TDBRestructure(TDBConnection* connection) : m_connection(connection) {}

TDBRestructure::~TDBRestructure() = default;

// An empty list, so a caller may loop over it or join it without a test.
QStringList TDBRestructure::Script() const { return {}; }

// No file is created or changed, and a name that cannot be written raises no error.
void TDBRestructure::SaveScriptToFile(const QString& fileName) const {  }

// A default QDateTime is null: isValid() is false and toString() gives an empty string.
QDateTime TDBRestructure::Now() const { return {}; }

// Null stands for no settings, so test the pointer before reading a field, as
// TXBaseRestructure::CreateDatabase does.
TKORDatabaseSettings* TDBRestructure::GetSettings() const { return nullptr; }

void TDBRestructure::SetSettings(TKORDatabaseSettings* settings) {  }

// The dictionary is not read, so the result is the same for a null one and for either value of
// scriptOnly.
bool TDBRestructure::BuildDatabase(TKORDataDictionary* dictionary, bool scriptOnly) { return false; }

bool TDBRestructure::GenerateDropScript(TKORDataDictionary* dictionary) { return false; }

bool TDBRestructure::CreateTable(TKOREntity& entity) { return false; }

bool TDBRestructure::AddColumn(TKORAttribute& attribute) { return false; }

bool TDBRestructure::CreateIndex(TKORIndex& index) { return false; }

bool TDBRestructure::CreateDomain(TKORDomain& domain) { return false; }

bool TDBRestructure::CreateTrigger(TKORTrigger& trigger) { return false; }

bool TDBRestructure::CreateView(TKORView& view) { return false; }

bool TDBRestructure::CreateSequence(TKORSequence& sequence) { return false; }

bool TDBRestructure::CreateProcedure(TKORProcedure& procedure) { return false; }

bool TDBRestructure::AddPKConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::AddFKConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::AddNotNullConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::AddUniqueConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::AddCheckConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::AddDefaultConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::DropTable(TKOREntity& entity) { return false; }

// The drop methods for the single constraint kinds below do not pass through here.
bool TDBRestructure::DropConstraint(TKORConstraint& constraint, const QString& statementTemplate) { return false; }

bool TDBRestructure::DropPKConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::DropFKConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::DropNotNullConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::DropUniqueConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::DropCheckConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::DropDefaultConstraint(TKORConstraint& constraint) { return false; }

bool TDBRestructure::DropIndex(TKORIndex& index) { return false; }

bool TDBRestructure::DropColumn(TKORAttribute& attribute) { return false; }

bool TDBRestructure::DropDomain(TKORDomain& domain) { return false; }

bool TDBRestructure::DropTrigger(TKORTrigger& trigger) { return false; }

bool TDBRestructure::DropView(TKORView& view) { return false; }

bool TDBRestructure::DropSequence(TKORSequence& sequence) { return false; }

bool TDBRestructure::DropProcedure(TKORProcedure& procedure) { return false; }

bool TDBRestructure::ModifyColumn(TKORAttribute& attribute) { return false; }

bool TDBRestructure::ModifyColumnDataType(TKORAttribute& attribute) { return false; }

bool TDBRestructure::ModifyColumnPosition(TKORAttribute& attribute) { return false; }

bool TDBRestructure::ModifyTableComment(TKOREntity& entity) { return false; }

bool TDBRestructure::ModifyColumnComment(TKORAttribute& attribute) { return false; }

bool TDBRestructure::RenameTable(TKOREntity& entity) { return false; }

bool TDBRestructure::RenameColumn(TKORAttribute& attribute) { return false; }

// False means here that the statement was not sent to the connection, not that a server refused
// it.
bool TDBRestructure::ExecuteStatement(const QString& statement) { return false; }

// With no return value, the caller gets no sign of whether the object was handled; the same holds
// for the other void methods below.
void TDBRestructure::AddObject(TKORNamedObject* object) {  }

void TDBRestructure::DropObject(TKORNamedObject* object) {  }

// The list is not walked, so neither an empty list nor a null entry makes a difference.
void TDBRestructure::AddObjects(const QList<TKORNamedObject*>& list, TKORObjectType objectType, bool asHeading,
                  const QString& text) {  }

void TDBRestructure::DropObjects(const QList<TKORNamedObject*>& list, TKORObjectType objectType, bool asHeading,
                   const QString& text) {  }

void TDBRestructure::AddObjectList(const QList<TKORNamedObject*>& list) {  }

void TDBRestructure::DropObjectList(const QList<TKORNamedObject*>& list) {  }

// Does not go through CreateTable or the constraint methods.
bool TDBRestructure::AddTable(TKOREntity& entity) { return false; }

bool TDBRestructure::DropTableWithParts(TKOREntity& entity) { return false; }

void TDBRestructure::AddDescription(TKORDatabaseObject& object) {  }

bool TDBRestructure::CreateDatabaseStep() { return false; }

void TDBRestructure::WriteHeading(const QString& text) {  }

void TDBRestructure::WriteSubHeading(const QString& text) {  }

void TDBRestructure::WriteScriptHeader(const QString& scriptType) {  }

// The result is empty rather than the statement unchanged, so a caller that assigns it back loses
// its text.
QString TDBRestructure::StripTerminator(const QString& statement, const QString& terminator) { return {}; }

// Empty for each key, so a known key cannot be told from an unknown one.
QString TDBRestructure::Template(const QString& key) const { return {}; }

QString TDBRestructure::PrepareDatabaseScript(const QString& settingKey) const { return {}; }

// The text is not kept, and Script stays empty after the call.
void TDBRestructure::AppendScript(const QString& text) {  }
