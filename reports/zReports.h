#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TKORDataDictionary;
class TKORDiagram;
class TKORProject;

// What a report writes. The numbers are those the settings and the script
// templates' include files carry.
enum class TKORReportKind : quint8 {
  Text = 0,  // the script's printed output, one text file
  Html = 1,  // linked pages in a folder, start page "index.html"
  Pdf = 2,   // one document, converted from its HTML
  Rtf = 3,   // one document, converted from its HTML
};

// "RTF", "PDF" and "HTML" (ignoring case, nothing trimmed) name their kinds;
// any other text is a text report.
TKORReportKind ReportTypeFromText(const QString& text);

// The options a report definition offers, by bit number in a set of options.
enum class TKORReportOption : quint8 {
  SortObjects = 0,
  SelectionOnly = 1,
  ERDiagram = 2,
  EntitiesList = 3,
  EntityDetails = 4,
  AttributesList = 5,
  AttributeDetails = 6,
  RelationshipsList = 7,
  RelationshipDetails = 8,
  DomainsList = 9,
  DomainDetails = 10,
  ProceduresList = 11,
  ProcedureDetails = 12,
  ViewsList = 13,
  ViewDetails = 14,
  SequencesList = 15,
  SequenceDetails = 16,
  Indexes = 17,
  Triggers = 18,
  TableConstraints = 19,
  AllConstraints = 20,
  UseLinks = 21,
  ObjectBrowser = 22,
};
constexpr int kReportOptionCount = 23;
// Bit n stands for option n; bits 23 to 31 stay zero.
using TKORReportOptions = quint32;
constexpr TKORReportOptions ReportOptionBit(TKORReportOption option) { return 1u << static_cast<int>(option); }

// Per option: its name in the definitions file, the caption the report dialog
// lists (the dialog maps a checked caption back to its bit by exact
// comparison, so both use this column) and the constant the script templates
// read.
struct TKORReportOptionInfo {
  const char* name;
  const char* caption;
  const char* constant;
};
extern const std::array<TKORReportOptionInfo, kReportOptionCount> ReportOptionNames;
// The caption of the option, translated.
QString ReportOptionCaption(int option);

// The choices of one report run: what the report dialog stores and the report
// command completes (the diagram image and its map). The command fills it from
// the process-wide options, where the dialog left them.
struct TKORReportSettings {
  QString name;                 // the report definition
  TKORReportKind kind = TKORReportKind::Text;
  QString diagramName;          // the diagram the report covers
  QString outputFile;           // kinds 0, 2 and 3
  QString outputDir;            // kind 1, ending with "/"
  QString styleSheet;           // kind 1: a file of the report templates folder; empty for none
  TKORReportOptions options = 0;
  // The diagram image beside the report files (file name without folder) and
  // its size in pixels; empty when the report shows no image.
  QString imageFile;
  int imageWidth = 0;
  int imageHeight = 0;
  // The image's map (BuildImageMap); empty for none.
  QString imageMap;

  bool Has(TKORReportOption option) const { return (options & ReportOptionBit(option)) != 0; }

  // The values of the process-wide options (Options()).
  static TKORReportSettings FromOptions();
};

// The folder of the report definitions, settings files, templates and style
// sheets: reporttemplates/ beside the program.
QString ReportTemplatesFolder();

// One line of the definitions file: a report the user can choose.
struct TKORReportDefinition {
  QString name;
  TKORReportKind reportType = TKORReportKind::Text;
  // Relative to the report templates folder, as the file has it: a name
  // ending with ".INI" (any case) is a settings file of the built-in
  // generator, anything else a script template.
  QString templateFile;
  TKORReportOptions options = 0;

  bool IsBuiltIn() const { return templateFile.endsWith(QLatin1String(".INI"), Qt::CaseInsensitive); }
};

// The definitions of availablereports.txt, in file order.
class TKORReportDefinitions {
public:
  static constexpr char kFileName[] = "availablereports.txt";
  // The definitions file is program data: anything larger is not one.
  static constexpr qint64 kMaxFileSize = 1 << 20;

  // Replaces the list by the definitions of the folder's availablereports.txt
  // (read as Windows-1252): one per line that splits on "|" into exactly four
  // fields (name, kind text, template file, comma list of option names; no
  // field trimmed, a CR before the line end dropped), every other line
  // skipped. An option name counts when it equals one of the list's parts,
  // ignoring case. Throws EKORFileError when the file is missing, unreadable
  // or too large; the list is then left as it was.
  void Load(const QString& folder = ReportTemplatesFolder());
  // Parses the text of a definitions file in the same way.
  void LoadFromText(const QString& text);

  int Count() const { return static_cast<int>(m_items.size()); }
  const TKORReportDefinition& operator[](int index) const { return m_items.at(static_cast<size_t>(index)); }
  // The names of the definitions of the kind, in file order.
  QStringList GetNames(TKORReportKind kind) const;
  // The first definition of the kind whose name equals the name exactly; none
  // when there is none.
  const TKORReportDefinition* Find(const QString& name, TKORReportKind kind) const;

private:
  std::vector<TKORReportDefinition> m_items;
};

// Where a run reports its progress: a text, and the objects done of a total
// (total 0 for none). Either may stay empty.
struct TKORReportProgress {
  std::function<void(const QString& text)> onText;
  std::function<void(int done, int total)> onCount;
  // Runs a long step of the run (a script template's compile and run) while
  // the window stays alive, under a Cancel button: `work` on a thread of its
  // own, `cancel` called once the user cancels. Empty: the step runs here.
  std::function<void(const std::function<void()>& work, const std::function<void()>& cancel)> runLong;
};

// One report run of a project with the settings given.
class TKORReport {
public:
  TKORReport(TKORProject& project, TKORReportSettings settings);
  ~TKORReport();
  TKORReport(const TKORReport&) = delete;
  TKORReport& operator=(const TKORReport&) = delete;

  const TKORReportSettings& Settings() const { return m_settings; }
  TKORReportSettings& Settings() { return m_settings; }
  // Where definitions, settings files and style sheets are read (the report
  // templates folder unless a test says otherwise).
  void SetTemplatesFolder(const QString& folder) { m_templatesFolder = folder; }
  // The date the one-document report's title page shows (today by default).
  void SetToday(const QDate& date) { m_today = date; }
  void SetProgress(TKORReportProgress progress) { m_progress = std::move(progress); }

  // The project's diagram of the settings' diagram name (exact); none when
  // there is none.
  TKORDiagram* ReportDiagram() const;
  // Makes `copy` a copy of the model without what the diagram does not show:
  // the entities, relationships, subcategories and subcategory connections
  // that have no symbol on it, with what deleting them would take along. The
  // main diagram, or no diagram, leaves nothing out; everything else is
  // copied. Foreign key columns stay as in a generation copy: a table that is
  // shown keeps the columns its hidden parent gave it.
  static void RestrictToDiagram(const TKORDataDictionary& model, const TKORDiagram* diagram, TKORDataDictionary& copy);
  // The output folder of kind 1; the folder of the output file otherwise,
  // with "/" (empty when the file names no folder).
  QString OutputDirectory() const;

  // Runs the report the settings describe on a restricted copy of the
  // project's model: the built-in generator for a settings file, the script
  // template runner otherwise; for kind 1 the chosen style sheet is copied
  // into the output folder as the sheet the pages link; kinds 2 and 3 are
  // converted from their one HTML document, which is removed once the
  // conversion succeeded and kept when it failed. False, with nothing written,
  // when no definition has the settings' name and kind, or when a script
  // template reported errors. Throws EKORError (with what failed: a file that
  // cannot be written, a converter that failed, a template that cannot be
  // read) otherwise; the project is never changed.
  bool Generate();

private:
  void CopyStyleSheet() const;
  void Convert() const;

  TKORProject& m_project;
  TKORReportSettings m_settings;
  QString m_templatesFolder;
  QDate m_today;
  TKORReportProgress m_progress;
};

// The file name of a report's diagram image: the project file's name without
// folder and extension, "_", the diagram name, ".GIF"; blanks become "_", and
// so does every character that is not a letter, a digit, "_", "-" or ".", so
// that a name from a received project can never leave the report folder.
QString ReportImageFileName(const QString& projectFileName, const QString& diagramName);

// The HTML image map of the diagram for its image scaled to width x height
// (the diagram drawn from the extent of its symbols, shadows included): a
// rectangle per entity symbol and a thin rectangle per connector segment,
// linking to "<entfile>#" and "<relfile>#" with the object's anchor, which the
// ER diagram page replaces by the details files. Empty without a diagram, a
// canvas or a size.
QString BuildImageMap(const TKORDiagram* diagram, int width, int height);

// The anchor of an object's details section, percent-encoded for a link.
QString ReportLinkFragment(const QString& anchor);
