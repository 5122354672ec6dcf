#pragma once

#include "zReports.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class TKORAttribute;
class TKORConstraint;
class TKORDataDictionary;
class TKORDomain;
class TKOREntity;
class TKORNamedObject;
class TKORRelationshipBase;
class TKORSequence;
class TReportPage;

// The built-in report of a model, without a script: linked HTML pages with a
// menu, tab rows and an object browser (kind 1), or one HTML document with a
// title page and a page break before every section (kind 3, which RTF and
// PDF reports are converted from). Its wording and file names come from a
// report settings file ("[settings]" of an INI file).
//
// Every text of the model is HTML-escaped where it lands; links carry the
// anchor of their object percent-encoded. Pages are written as they are
// built, through a file that replaces the old one only once complete, so a
// model of any size takes memory for one object's section at a time.
class TKORReportGen {
public:
  // The pages link this name; the chosen sheet is copied under it.
  static constexpr char kStyleSheetName[] = "quintor.css";

  // What the report shows of the project.
  struct TProjectTexts {
    QString name;
    QString description;
    QString author;
    QString copyright;
    QString targetDbms;
    QString created;
    QString modified;
  };

  // The object kinds of the report, in the order of the menu and the pages.
  enum class TKind { Entities, Attributes, Relationships, Domains, Views, Procedures, Sequences };
  static constexpr int kKindCount = 7;

  // Captions and file names of the settings file.
  struct TKindTexts {
    QString menuCaption;
    QString listCaption;
    QString listFile;
    QString detailsCaption;
    QString detailsFile;
  };
  struct TDefinition {
    bool logical = true;
    QString reportName;
    QString projectDetailsCaption;
    QString projectDetailsFile;
    QString erDiagramCaption;
    QString erDiagramFile;
    std::array<TKindTexts, kKindCount> kinds;
  };

  // Nothing is read yet. The dictionary (the restricted copy of the model) is
  // not owned.
  TKORReportGen(TKORDataDictionary& dictionary, QString definitionFile, TKORReportSettings settings);
  ~TKORReportGen();
  TKORReportGen(const TKORReportGen&) = delete;
  TKORReportGen& operator=(const TKORReportGen&) = delete;

  TProjectTexts& ProjectTexts() { return m_project; }
  void SetToday(const QDate& date) { m_today = date; }
  void SetProgress(TKORReportProgress progress) { m_progress = std::move(progress); }

  // Reads the settings file, then writes the report of the settings' kind:
  // kind 1 the pages into the output folder, kind 3 the one document
  // outputFile + ".html"; any other kind writes nothing. Throws EKORFileError
  // when a file cannot be written (pages written before stay) and
  // EKORNameError for a file name of the settings file that is not a plain
  // name (before anything is written).
  void Generate();

  // The settings file's values: missing file or keys give the defaults; the
  // file names must be plain names.
  static TDefinition ReadDefinition(const QString& definitionFile);
  const TDefinition& Definition() const { return m_definition; }

private:
  // The details sections of a kind link and are linked to by these anchors:
  // an attribute by its table's and its own name, any other object by its name.
  static QString Anchor(const TKORNamedObject* object);

  void ReadOptions();
  bool On(TKORReportOption option) const { return m_settings.Has(option); }
  bool ListOn(TKind kind) const;
  bool DetailsOn(TKind kind) const;
  const TKindTexts& Texts(TKind kind) const { return m_definition.kinds[static_cast<size_t>(kind)]; }
  // The link to the object's details section when use-links and that kind's
  // details are on; else empty.
  QString DetailsLink(TKind kind, const TKORNamedObject* object) const;

  // The objects of a kind in report order: by ID (attributes table by table),
  // sorted by name when the sort option is on.
  QList<TKORNamedObject*> Objects(TKind kind) const;
  static void SortByName(QList<TKORNamedObject*>& objects);
  template <class T>
  void SortIfAsked(QList<T*>& objects) const {
    if (!On(TKORReportOption::SortObjects)) return;
    QList<TKORNamedObject*> named(objects.cbegin(), objects.cend());
    SortByName(named);
    for (qsizetype i = 0; i < named.size(); ++i) objects[i] = static_cast<T*>(named[i]);
  }

  // ---- Page framework -------------------------------------------------------------------
  void BuildPages();
  void BuildOneDocument();
  QString OutputFolder() const;
  void PageHeader(TReportPage& page) const;
  void PageFooter(TReportPage& page) const;
  void Menu(TReportPage& page) const;
  void TabRow(TReportPage& page, const QStringList& captions, const QStringList& files, const QString& active) const;
  // Chapter of a page: before the body; the body; after it.
  void ChapterStart(TReportPage& page, const QStringList& browserNames, const QStringList& browserAnchors) const;
  void ChapterEnd(TReportPage& page) const;
  void ObjectHeading(TReportPage& page, const QString& text) const;
  void DetailsHeading(TReportPage& page, const QString& text) const;
  // Appends a label cell (width in percent; 0 for none) or a data cell to the
  // current line: texts are escaped here, the link is an href as it stands.
  void LabelCell(TReportPage& page, const QString& caption, int width = 0) const;
  void DataCell(TReportPage& page, const QString& text, const QString& link = QString()) const;
  // A table row of a label cell and a data cell.
  void LabelRow(TReportPage& page, const QString& caption, const QString& text, int width = 0,
                const QString& link = QString()) const;
  // A row of label cells.
  void HeaderRow(TReportPage& page, const QStringList& captions) const;
  void TableStart(TReportPage& page) const;
  void TableEnd(TReportPage& page) const;
  void AnchorLine(TReportPage& page, const QString& anchor) const;
  // Writes the page of the kind: list page or details page.
  void WriteListPage(TKind kind, const QStringList& tabCaptions, const QStringList& tabFiles);
  void WriteDetailPage(TKind kind, const QStringList& tabCaptions, const QStringList& tabFiles);
  // The section of the kind in the one document.
  void WriteSection(TReportPage& page, const QString& caption, const std::function<void()>& body) const;

  // ---- Bodies ---------------------------------------------------------------------------
  void ProjectDetailsBody(TReportPage& page) const;
  void ERDiagramBody(TReportPage& page) const;
  void ListTable(TReportPage& page, TKind kind) const;
  void DetailsSection(TReportPage& page, TKind kind, TKORNamedObject* object) const;
  void EntitySection(TReportPage& page, TKOREntity& entity) const;
  void EntityAttributesTable(TReportPage& page, const TKOREntity& entity) const;
  void EntityRelationshipsTable(TReportPage& page, const TKOREntity& entity) const;
  void EntityIndexesTable(TReportPage& page, const TKOREntity& entity) const;
  void EntityConstraintsTable(TReportPage& page, TKOREntity& entity) const;
  void EntityTriggersTable(TReportPage& page, const TKOREntity& entity) const;
  void AttributeSection(TReportPage& page, const TKORAttribute& attribute) const;
  void RelationshipSection(TReportPage& page, const TKORRelationshipBase& relationship) const;
  void DomainSection(TReportPage& page, const TKORDomain& domain) const;
  void CodeObjectSection(TReportPage& page, const TKORNamedObject& object, bool view) const;
  void SequenceSection(TReportPage& page, const TKORSequence& sequence) const;
  static QString ConstraintText(const TKORConstraint& constraint);
  static QString KeyText(const TKORAttribute& attribute);

  void CountProgress();

  TKORDataDictionary& m_dictionary;
  QString m_definitionFile;
  TKORReportSettings m_settings;
  TDefinition m_definition;
  TProjectTexts m_project;
  QDate m_today;
  TKORReportProgress m_progress;
  bool m_oneDocument = false;
  bool m_pkNames = false;
  bool m_notNullNames = false;
  bool m_checkNames = false;
  bool m_defaultNames = false;
  // The columns that follow each domain, table by table: one pass over the
  // model instead of one per domain.
  QHash<int, QList<TKORAttribute*>> m_domainUsers;
  int m_progressDone = 0;
  int m_progressTotal = 0;
};
