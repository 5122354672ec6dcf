#pragma once

#include "zNamedObject.h"
#include "zNamedObjectsList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;
class TKORDataDictionary;
class TKORDiagrams;
class TKORSettingsList;

// What an archived version holds.
enum class TKORVersionType : quint8 { DiagramsAndDictionary = 0, DictionaryOnly = 1 };

// The type of a stored VERSIONTYPE code: "DB" is DictionaryOnly, anything else
// DiagramsAndDictionary.
TKORVersionType VersionTypeFromCode(const QString& code);
// "Diagrams and data dictionary", "Data dictionary only (no diagrams)".
QString VersionTypeDescription(TKORVersionType type);

// Where VERSION elements stand in a text of them, by version number: the
// offsets of the start tag and of the end of the end tag.
using TStoredVersionPlaces = QHash<QString, std::pair<qsizetype, qsizetype>>;

// The clock of the project layer (dates of saves and new versions); tests set
// their own, an empty function restores the system clock.
QDateTime ProjectNow();
void SetProjectClock(std::function<QDateTime()> clock);

// One archived version's entry: number, label, date, comments, type and the
// deleted mark. Edits of the label, the comments or the mark count as a change
// of the project (IsEdited) until the project is saved.
class TKORVersionInfo : public TKORNamedObject {
public:
  explicit TKORVersionInfo(TKOROwner* owner = nullptr);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  const QString& VersionLabel() const { return m_versionLabel; }
  void SetVersionLabel(const QString& value);
  const QString& Comments() const { return m_comments; }
  void SetComments(const QString& value);
  const QDateTime& VersionDate() const { return m_versionDate; }
  void SetVersionDate(const QDateTime& value) { m_versionDate = value; }
  // A decimal integer text; "1" for the first version.
  const QString& VersionNumber() const { return m_versionNumber; }
  void SetVersionNumber(const QString& value) { m_versionNumber = value; }
  TKORVersionType VersionType() const { return m_versionType; }
  void SetVersionType(TKORVersionType value) { m_versionType = value; }
  bool Deleted() const { return m_deleted; }
  void SetDeleted(bool value);

  bool IsEdited() const { return m_edited; }
  void ClearEdited() { m_edited = false; }

  // The VERSIONINFO block.
  QString WriteXML() const;
  // Reads VERSIONNUMBER, VERSIONLABEL, VERSIONDATE, VERSIONCOMMENTS and
  // VERSIONTYPE from the start of the text. A missing or non-numeric number
  // throws EKORFormatError: versions are found by their number.
  void ReadXML(const QString& text);

  // "VersionNumber", "VersionLabel" (an empty label is refused with "Version
  // label may not be empty."), "VersionDate", "VersionType" (the type's
  // description) and "Comments"; only label and comments are editable.
  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  PropertyState GetPropertyState(const QString& propertyName) const override;
  void CheckPropertyValue(const QString& propertyName, const QString& value) override;
  // Number, label, type description, date, comments.
  void FillRow(QStringList& cells) const override;
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;

private:
  QString m_versionLabel;
  QString m_comments;
  QDateTime m_versionDate;
  QString m_versionNumber;
  TKORVersionType m_versionType = TKORVersionType::DiagramsAndDictionary;
  bool m_deleted = false;
  bool m_edited = false;
};

// The version store of a project file's archived versions, written aside
// before the project changes, so that a file whose current version cannot be
// read leaves the project's store as it was: TKOROldVersions::TakeStore puts
// it in place; one never taken is removed when it goes.
class TKORStagedStore {
public:
  // Writes the VERSION elements of the stored text (Windows-1252, as a project
  // file holds it: the archived part after its current version) into a new
  // store file, each as the file holds it, except that the settings of a
  // version lose any password another program kept there
  // (WriteVersionWithoutPasswords): the versions' models are copied, never
  // read. Throws EKORFileError when the store cannot be written; nothing is
  // left then.
  explicit TKORStagedStore(QByteArrayView archivedStoredText);
  // A store of the VERSION elements that `write` writes into it as a project
  // file stores them (WriteStoredText), one at a time
  // as they are made: the archived versions of an older file, converted. Their
  // entries are then checked as those of a project file are
  // (ReadVersionEntries). Throws what `write` throws, EKORFormatError for an
  // entry and EKORFileError when the store cannot be written; nothing is left
  // then.
  explicit TKORStagedStore(const std::function<void(QIODevice& store)>& write);
  ~TKORStagedStore();
  TKORStagedStore(const TKORStagedStore&) = delete;
  TKORStagedStore& operator=(const TKORStagedStore&) = delete;

private:
  friend class TKOROldVersions;
  QString m_fileName;
};

// The archived versions of a project: their entries, and the version store, a
// private temporary file (owner-only, in the program's private temporary
// folder, removed with the list) that holds their VERSION elements while the
// project is open.
class TKOROldVersions : public TKORNamedObjectsList {
public:
  // Creates an empty store; a failure is left for later operations to meet.
  TKOROldVersions();
  ~TKOROldVersions() override;

  const QString& StoreFileName() const { return m_storeFileName; }

  // Replaces the store by one made aside (TKORStagedStore), which it takes.
  void TakeStore(TKORStagedStore& staged);
  // Replaces the store by the archived versions of a project file (its
  // VERSION elements after the first). Throws EKORFileError when the file
  // cannot be read or the store written.
  void LoadFromProjectFile(const QString& fileName);
  // Frees the entries and makes one for every VERSIONINFO of the store, in
  // store order; only the entries are read, never a version's model. A
  // damaged entry (no number, a number that is not a number or one used
  // twice) throws EKORFormatError and leaves no entry.
  void LoadList();
  // Appends the version text of the parts given (WriteVersionXML) to the store,
  // written as it is made. Throws EKORFileError when the store cannot be
  // written; the store is left as it was then.
  void AppendVersion(const TKORVersionInfo& entry, const TKORSettingsList* settings, const TKORDiagrams* diagrams,
                     const TKORDataDictionary* dictionary);
  // Writes every stored version whose entry is not deleted, in store order, as
  // "<VERSION>" + its content with the entry's current VERSIONINFO in front +
  // "</VERSION>" CR LF, to the device as it goes: one version's text at a time
  // is held, never the whole store. Throws EKORFileError when an entry's
  // version cannot be read from the store (a missing store would otherwise
  // drop the history silently); nothing is written then. False when the
  // device fails to take the bytes.
  bool WriteArchivedVersions(QIODevice& device) const;
  // The content of the stored VERSION element of that number: the one
  // version is read from the store, the others are passed over. Throws EKORError
  // "Cannot find version "<number>" in file "<store>"." when no entry has the
  // number or the store holds no such element.
  QString GetVersionText(const QString& number) const;
  // The same version's content as the store holds it (Windows-1252), given to
  // read while the store is mapped: nothing of it is decoded or copied first.
  // Throws as GetVersionText, and EKORFileError when the store was cut short
  // while it was read.
  void ReadVersionBytes(const QString& number, const std::function<void(QByteArrayView)>& read) const;

  TKORVersionInfo* Entry(int index) const;
  TKORVersionInfo* FindByNumber(const QString& number) const;
  // An entry that is not deleted with exactly that label.
  TKORVersionInfo* FindByLabel(const QString& label) const;
  QString GetNumberOfLabel(const QString& label) const;
  // True for the current version (empty number) and entries of type 0.
  bool HasDiagrams(const QString& number) const;
  // Clears the list; "[  current version  ]" first when asked, then the
  // labels of the entries of the type (2: every type) that are not deleted,
  // highest number first.
  void GetVersionLabels(QStringList& labels, int type, bool withCurrent) const;
  // The entries of the type (2: all; deleted ones included), highest number first.
  QList<TKORVersionInfo*> SortByNumber(int type) const;
  // "1" for no entry; otherwise the highest number (deleted ones count) + 1.
  QString NextVersionNumber() const;
  bool LabelExists(const QString& label) const;
  // The base when no entry has it, else base + " 1", base + " 2", ...
  QString UniqueLabel(const QString& base) const;
  // False when another entry (another number), not deleted, has the label.
  bool IsLabelUnique(const QString& label, const QString& ownNumber) const;
  void MarkDeleted(const QString& number);
  // A new entry, not in the list: the next number, the label "Version
  // <today>" made unique, now, type 0.
  std::unique_ptr<TKORVersionInfo> NewVersionInfo() const;
  // Takes the entry into the list.
  TKORVersionInfo* AddEntry(std::unique_ptr<TKORVersionInfo> entry);

  // True when versions were archived, relabelled, commented or deleted since
  // the last LoadList or ClearChanged.
  bool IsChanged() const;
  void ClearChanged();

private:
  // Opens the store for appending, made anew when it is missing. Throws
  // EKORFileError when it cannot be opened.
  void OpenStore(QFile& file);

  // The content of the stored VERSION element of that number, as the store's
  // bytes hold it; null when there is none.
  QByteArrayView FindStoredVersion(QByteArrayView store, const QString& number) const;

  QString m_storeFileName;
  bool m_changed = false;
  // Where the store's VERSION elements stand, by number, as far as known:
  // the offsets of their start tags and of the ends of their end tags. A
  // version of a large model is megabytes long; its place spares a search of
  // all of them for its end tag each time it is read.
  mutable TStoredVersionPlaces m_storedPlaces;
  // Guards m_storedPlaces: two versions may be read at the same time, each
  // noting its place.
  mutable std::mutex m_storedPlacesMutex;
};

// Writes the text as a project file or the version store holds it: in
// ISO-8859-1 with character references, a piece of it at a time, so that the
// bytes of a long text are never held whole. `piece` is the buffer it uses.
// False when the device does not take the bytes.
bool WriteStoredText(QIODevice& device, QString& text, QByteArray& piece);
// Writes an element's value (not yet escaped) as WriteStoredText writes it
// inside its element, escaped a piece at a time: a value of many megabytes is
// never held escaped whole.
bool WriteStoredValue(QIODevice& device, QStringView value, QByteArray& piece);

// The entries of the VERSIONINFO elements of a text of VERSION elements as a
// file stores it (a version store, or a project file's text skipping its
// first, current version), in order; only the entries are decoded. Throws
// EKORFormatError for an entry without a number, a number that is not a
// number or one used twice.
// `places`, when given, takes where each entry's VERSION element stands: the
// offsets of its start tag and of the end of its end tag, by number.
std::vector<std::unique_ptr<TKORVersionInfo>> ReadVersionEntries(QByteArrayView storedText, bool skipFirst,
                                                                 TStoredVersionPlaces* places = nullptr);

// Marks the differences of A (the newer) against B on both: changed, added and
// removed marks. When a third dictionary is given it becomes a copy of A.
void CompareDictionaries(TKORDataDictionary& a, TKORDataDictionary& b, TKORDataDictionary* copy);
