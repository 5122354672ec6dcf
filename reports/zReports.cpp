/*
 * Turns a project's model into a report in HTML, RTF, PDF or plain text. A run starts from
 * settings taken from the program options, finds the matching line in the definitions file, makes
 * a copy of the model cut down to the chosen diagram, and hands that copy either to the built-in
 * generator or to a script template. RTF and PDF runs first leave an intermediate HTML document
 * beside the output file, which is converted last. The option table ties the bits of the options
 * mask to names in the definitions file, captions and script constants, so its order matters to
 * each of these. Helpers at the end name the diagram image and build the clickable map laid over
 * it.
 */
#include "zReports.h"

#include "cvConnectorBase.h"
#include "cvControl.h"
#include "cvDiagramCanvas.h"
#include "cvEntity.h"
#include "zConnection.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagram.h"
#include "zDiagrams.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zFolders.h"
#include "zHtmlToPdf.h"
#include "zHtmlToRtf.h"
#include "zOptions.h"
#include "zProject.h"
#include "zReportGenerator.h"
#include "zReportScripts.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Reports", text); }

}  // namespace

// ---- Kinds and options --------------------------------------------------------------------

TKORReportKind ReportTypeFromText(const QString& text) {
  // Case is ignored, so "html" and "HTML" are the same kind. Text that matches none of the three,
  // the empty string included, counts as a text report instead of being refused.
  if (text.compare(QLatin1String("RTF"), Qt::CaseInsensitive) == 0) return TKORReportKind::Rtf;
  if (text.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0) return TKORReportKind::Pdf;
  if (text.compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0) return TKORReportKind::Html;
  return TKORReportKind::Text;
}

// The position of an entry is its bit number in the options mask: "rsERdiagram" is at index 2, so
// its flag is 1 << 2 = 4. Moving or inserting entries changes what a stored mask means. The first
// string is matched against the definitions file, the second is the untranslated caption, and the
// third is the constant a script template sees.
const std::array<TKORReportOptionInfo, kReportOptionCount> ReportOptionNames = {{
    {"rsSortobjects", QT_TRANSLATE_NOOP("Reports", "Sort objects"), "C_REPORTSORTOBJECTS"},
    {"rsSelectiononly", QT_TRANSLATE_NOOP("Reports", "Selection only"), "C_REPORTSELECTIONONLY"},
    {"rsERdiagram", QT_TRANSLATE_NOOP("Reports", "ER diagram"), "C_REPORTERDIAGRAM"},
    {"rsEntitieslist", QT_TRANSLATE_NOOP("Reports", "List of entities"), "C_REPORTENTITIESLIST"},
    {"rsEntitydetails", QT_TRANSLATE_NOOP("Reports", "Entity details"), "C_REPORTENTITYDETAILS"},
    {"rsAttributeslist", QT_TRANSLATE_NOOP("Reports", "List of attributes"), "C_REPORTATTRIBUTESLIST"},
    {"rsAttributedetails", QT_TRANSLATE_NOOP("Reports", "Attribute details"), "C_REPORTATTRIBUTEDETAILS"},
    {"rsRelationshipslist", QT_TRANSLATE_NOOP("Reports", "List of relationships"), "C_REPORTRELATIONSHIPSLIST"},
    {"rsRelationshipdetails", QT_TRANSLATE_NOOP("Reports", "Relationship details"), "C_REPORTRELATIONSHIPDETAILS"},
    {"rsDomainslist", QT_TRANSLATE_NOOP("Reports", "List of domains"), "C_REPORTDOMAINSLIST"},
    {"rsDomaindetails", QT_TRANSLATE_NOOP("Reports", "Domain details"), "C_REPORTDOMAINDETAILS"},
    // Singular, as the dialog has always listed it.
    {"rsProcedureslist", QT_TRANSLATE_NOOP("Reports", "List of procedure"), "C_REPORTPROCEDURESLIST"},
    {"rsProceduredetails", QT_TRANSLATE_NOOP("Reports", "Procedure details"), "C_REPORTPROCEDUREDETAILS"},
    {"rsViewslist", QT_TRANSLATE_NOOP("Reports", "List of views"), "C_REPORTVIEWSLIST"},
    {"rsViewdetails", QT_TRANSLATE_NOOP("Reports", "View details"), "C_REPORTVIEWDETAILS"},
    {"rsSequenceslist", QT_TRANSLATE_NOOP("Reports", "List of sequences"), "C_REPORTSEQUENCESLIST"},
    {"rsSequencedetails", QT_TRANSLATE_NOOP("Reports", "Sequence details"), "C_REPORTSEQUENCEDETAILS"},
    {"rsIndexes", QT_TRANSLATE_NOOP("Reports", "Indexes in entity details"), "C_REPORTINDEXES"},
    {"rsTriggers", QT_TRANSLATE_NOOP("Reports", "Triggers in entity details"), "C_REPORTTRIGGERS"},
    {"rsTableconstraints", QT_TRANSLATE_NOOP("Reports", "Table constraints in entity details"),
     "C_REPORTTABLECONSTRAINTS"},
    {"rsAllconstraints", QT_TRANSLATE_NOOP("Reports", "All constraints in entity details"), "C_REPORTALLCONSTRAINTS"},
    {"rsUselinks", QT_TRANSLATE_NOOP("Reports", "Use links"), "C_REPORTUSELINKS"},
    {"rsObjectbrowser", QT_TRANSLATE_NOOP("Reports", "Show object browser in details"), "C_REPORTOBJECTBROWSER"},
}};

// The table holds captions untranslated, and they are looked up here on each call, in the same
// "Reports" context they were marked with. An index outside the table gives an empty string.
QString ReportOptionCaption(int option) {
  if (option < 0 || option >= kReportOptionCount) return {};
  return QCoreApplication::translate("Reports", ReportOptionNames[static_cast<size_t>(option)].caption);
}

TKORReportSettings TKORReportSettings::FromOptions() {
  const TKOROptions& options = Options();
  TKORReportSettings settings;
  settings.name = options.reportName;
  // The stored number is clamped before the cast, so a value such as 7 becomes 3 and -1 becomes 0,
  // and the cast cannot yield a kind outside 0 to 3.
  settings.kind = static_cast<TKORReportKind>(std::clamp(options.reportKind, 0, 3));
  settings.diagramName = options.reportDiagramName;
  settings.outputFile = options.reportOutputFile;
  settings.outputDir = NormalizeFolder(options.reportOutputDir);
  settings.styleSheet = options.reportStyleSheet;
  // Bits beyond the option table are dropped. With 5 options the mask would be 32 - 1 = 31,
  // keeping bits 0 to 4.
  settings.options = options.reportOptions & ((1u << kReportOptionCount) - 1);
  settings.imageFile = options.reportDiagramImageFile;
  settings.imageWidth = options.reportImageWidth;
  settings.imageHeight = options.reportImageHeight;
  settings.imageMap = options.reportImageMap;
  return settings;
}

QString ReportTemplatesFolder() { return ProgramSubFolder(QString::fromLatin1(KORFolder::ReportTemplates)); }

// ---- Definitions ----------------------------------------------------------------------------

void TKORReportDefinitions::Load(const QString& folder) {
  const QString fileName = IncludeTrailingSlash(folder) + QLatin1String(kFileName);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EKORFileError(Tr("Unable to open file \"%1\": %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
  // The size is checked before reading, so an oversized file is refused without being loaded into
  // memory.
  if (file.size() > kMaxFileSize)
    throw EKORFileError(Tr("The report definitions file \"%1\" is larger than %2 bytes; it cannot be a definitions file.")
                            .arg(QDir::toNativeSeparators(fileName))
                            .arg(kMaxFileSize));
  const QByteArray bytes = file.readAll();
  // readAll reports no failure itself but returns the bytes it got. Without this check a read
  // broken off halfway would pass for a shorter definitions file.
  if (file.error() != QFileDevice::NoError)
    throw EKORFileError(Tr("Unable to open file \"%1\": %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
  // The definitions are replaced only here, after the last check on the file, so a file that
  // cannot be opened or read leaves the earlier ones in place.
  LoadFromText(DecodeWindows1252(bytes));
}

// Each line has four fields split by bars: name, kind, template file and a comma-separated option
// list. For example "Tables|HTML|tables.txt|rsIndexes,rsUselinks" sets bits 17 and 21, which makes
// options 131072 + 2097152 = 2228224.
void TKORReportDefinitions::LoadFromText(const QString& text) {
  std::vector<TKORReportDefinition> items;
  for (QStringView line : QStringView(text).split(u'\n')) {
    // A file written on Windows ends its lines with CR LF: the CR would
    // otherwise stay on the last option name and that option never match.
    if (line.endsWith(u'\r')) line.chop(1);
    const QList<QStringView> fields = line.split(u'|');
    // Blank lines and lines with more or fewer than four fields are skipped without a message.
    if (fields.size() != 4) continue;
    TKORReportDefinition definition;
    definition.name = fields[0].toString();
    definition.reportType = ReportTypeFromText(fields[1].toString());
    definition.templateFile = fields[2].toString();
    QSet<QString> named;
    // Option names are lowered on both sides, so their case does not matter, but they are not
    // trimmed: a space after a comma becomes part of the name. Names that are not in the table are
    // ignored.
    for (QStringView part : fields[3].split(u',')) named.insert(part.toString().toLower());
    for (int bit = 0; bit < kReportOptionCount; ++bit)
      if (named.contains(QString::fromLatin1(ReportOptionNames[static_cast<size_t>(bit)].name).toLower()))
        definition.options |= 1u << bit;
    items.push_back(std::move(definition));
  }
  // The new list replaces the old one as a whole, so pointers returned earlier by Find are no
  // longer valid.
  m_items = std::move(items);
}

// Names come in file order, and a name defined twice for the same kind is listed twice.
QStringList TKORReportDefinitions::GetNames(TKORReportKind kind) const {
  QStringList names;
  for (const TKORReportDefinition& definition : m_items)
    if (definition.reportType == kind) names.append(definition.name);
  return names;
}

// The name must match exactly, case included, and the first match in file order wins. The pointer
// refers into the loaded list, so it must not outlive the definitions object or a reload. Null
// means there is no such report of that kind.
const TKORReportDefinition* TKORReportDefinitions::Find(const QString& name, TKORReportKind kind) const {
  for (const TKORReportDefinition& definition : m_items)
    if (definition.reportType == kind && definition.name == name) return &definition;
  return nullptr;
}

// ---- The run --------------------------------------------------------------------------------

TKORReport::TKORReport(TKORProject& project, TKORReportSettings settings)
    : m_project(project), m_settings(std::move(settings)), m_templatesFolder(ReportTemplatesFolder()),
      m_today(QDate::currentDate()) {}

TKORReport::~TKORReport() = default;

// May be null when no diagram has the name; RestrictToDiagram then takes the whole model.
TKORDiagram* TKORReport::ReportDiagram() const { return m_project.Diagrams().FindByName(m_settings.diagramName); }

// Fills the copy with the part of the model the diagram shows, or with all of it for no diagram or
// the main one. The first pass leaves out entities, relationships and subcategories without a
// symbol; the second deletes what depended on them. If entity 2 is not shown, a relationship whose
// child is 2 goes too, even when the relationship itself has a symbol, and so does an object whose
// AOID is 2.
void TKORReport::RestrictToDiagram(const TKORDataDictionary& model, const TKORDiagram* diagram,
                                   TKORDataDictionary& copy) {
  if (!diagram || diagram->IsMainDiagram()) {
    copy.CopyFrom(model);
    return;
  }
  const QList<int> shownIDs = diagram->SymbolObjectIDs();
  const QSet<int> shown(shownIDs.cbegin(), shownIDs.cend());
  const auto hidden = [&shown](const TKORNamedObject* object) {
    // Objects that are not database objects, and types outside the four cases below, are not
    // hidden for lacking a symbol. They go only when something they depend on goes.
    const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
    if (!databaseObject || shown.contains(object->ID())) return false;
    switch (databaseObject->ObjectType()) {
      case KORObjectType::Entity:
      case KORObjectType::Relationship:
      case KORObjectType::SubCategory:
      case KORObjectType::SubCategoryConnection:
        return true;
      default:
        return false;
    }
  };

  // What is not shown is left out as the copy is made: deleting it from a
  // whole copy one object at a time costs a pass over the model per object.
  copy.Reset();
  copy.SetTargetDBMS(model.GetTargetDBMS());
  copy.DDSETTINGS().Assign(model.DDSETTINGS());
  QSet<int> removed;
  for (const TKORNamedObject* object : model) {
    if (hidden(object))
      removed.insert(object->ID());
    else
      copy.AddCopy(*object);
  }
  // The model's last ID is carried over even if the object holding it was left out of the copy.
  copy.SetLastID(model.LastID());

  // Then what deleting them would have taken along: the connections at them
  // and the objects attached to them, with their own cascades. As in a
  // generation copy, a relationship that goes keeps its key pairs, so a child
  // table on the diagram keeps the foreign key columns its hidden parent gave it.
  const bool preparing = copy.Preparing();
  // Set for the deletions below and put back by the guard's destructor, which also runs when one
  // of them throws.
  copy.SetPreparing(true);
  struct TRestore {
    TKORDataDictionary& dictionary;
    bool preparing;
    ~TRestore() { dictionary.SetPreparing(preparing); }
  } restore{copy, preparing};
  // The IDs are collected first because deleting while walking the copy would change the container
  // under the loop.
  QList<int> dependent;
  for (TKORNamedObject* object : copy) {
    const TKORConnection* connection = object->AsConnection();
    if ((connection && (removed.contains(connection->ParentObjectID()) ||
                        removed.contains(connection->ChildObjectID()))) ||
        (object->AOID() >= 0 && removed.contains(object->AOID())))
      dependent.append(object->ID());
  }
  // Each ID is looked up again because an earlier deletion may already have taken that object
  // along in its cascade.
  for (int id : std::as_const(dependent))
    if (TKORNamedObject* object = copy.FindByID(id)) copy.DeleteObject(object);
  // The loops below delete one orphan and then ask for a fresh list, since each deletion can
  // remove other objects in the list or leave new orphans.
  const auto firstOf = [](const QList<TKORNamedObject*>& objects) { return objects.isEmpty() ? nullptr : objects.first(); };
  while (TKORNamedObject* orphan = firstOf(copy.ObjectsWithoutParentConnection())) copy.DeleteObject(orphan);
  while (TKORNamedObject* orphan = firstOf(copy.ObjectsWithoutChildConnection())) copy.DeleteObject(orphan);
}

// For kinds other than HTML this is the output file's path up to and including the last slash:
// "out/model.pdf" gives "out/". A bare file name gives an empty string.
QString TKORReport::OutputDirectory() const {
  if (m_settings.kind == TKORReportKind::Html) return IncludeTrailingSlash(m_settings.outputDir);
  const qsizetype slash = m_settings.outputFile.lastIndexOf(u'/');
  return slash < 0 ? QString() : m_settings.outputFile.left(slash + 1);
}

// Returns false when no definition matches the name and kind, or when a script template reported
// errors, which have then been shown already. Other failures, a cancelled script among them,
// arrive as exceptions.
bool TKORReport::Generate() {
  TKORReportDefinitions definitions;
  definitions.Load(m_templatesFolder);
  const TKORReportDefinition* definition = definitions.Find(m_settings.name, m_settings.kind);
  if (!definition) return false;
  // The template's name comes from a file: it may only name a file of the
  // templates folder.
  CheckPlainName(definition->templateFile, Tr("report template file name"));
  const QString templatePath = IncludeTrailingSlash(m_templatesFolder) + definition->templateFile;

  // The generator and the scripts work on this copy, so cutting it down to a diagram leaves the
  // project's own model untouched.
  TKORDataDictionary copy;
  RestrictToDiagram(m_project.DataDictionary(), ReportDiagram(), copy);

  // A PDF report is written as the one document an RTF report is, then converted.
  TKORReportSettings runSettings = m_settings;
  // Only the run's settings change. The original kind stays in m_settings, where the steps after
  // the run use it to choose between RTF and PDF.
  if (runSettings.kind == TKORReportKind::Pdf) runSettings.kind = TKORReportKind::Rtf;

  bool result = true;
  if (definition->IsBuiltIn()) {
    TKORReportGen generator(copy, templatePath, runSettings);
    TKORReportGen::TProjectTexts& texts = generator.ProjectTexts();
    texts.name = m_project.GetProjectName();
    texts.description = m_project.GetDescription();
    texts.author = m_project.GetAuthor();
    texts.copyright = m_project.GetCopyRight();
    texts.targetDbms = copy.DatabaseSettings().dbmsname;
    texts.created = m_project.GetCreated();
    texts.modified = m_project.GetModified();
    generator.SetToday(m_today);
    generator.SetProgress(m_progress);
    generator.Generate();
  } else {
    // Only a text report has its printed output saved to the output file. For the other kinds the
    // name is empty, and the template has to write its documents itself.
    const QString outputFile = m_settings.kind == TKORReportKind::Text ? m_settings.outputFile : QString();
    result = GenerateFromTemplate(templatePath, outputFile, copy, m_project.ProjectSettings(), runSettings, m_progress);
  }
  // Stops before the style sheet and the conversion, as a failed script may have left no document
  // to work on.
  if (!result) return false;

  if (m_settings.kind == TKORReportKind::Html) CopyStyleSheet();
  if (m_settings.kind == TKORReportKind::Pdf || m_settings.kind == TKORReportKind::Rtf) Convert();
  return true;
}

void TKORReport::CopyStyleSheet() const {
  // No sheet chosen (none in the templates folder): the pages go without one.
  if (m_settings.styleSheet.isEmpty()) return;
  const QString templates = IncludeTrailingSlash(QDir::cleanPath(m_templatesFolder));
  const QString output = OutputDirectory();
  // Nothing is copied when the report is written into the templates folder itself. Both paths go
  // through cleanPath so that a trailing slash does not make equal folders look different.
  if (QDir::cleanPath(output).compare(QDir::cleanPath(templates), Qt::CaseInsensitive) == 0) return;
  CheckPlainName(m_settings.styleSheet, Tr("style sheet file name"));
  // The pages link "quintor.css": the sheet chosen takes that name.
  CopyFileWithPrompt(templates + m_settings.styleSheet, output + QLatin1String(TKORReportGen::kStyleSheetName), false);
}

// Turns the intermediate document into the final file. The intermediate name is the full output
// name plus ".html", so "model.rtf" is made from "model.rtf.html"; both the built-in generator and
// the script templates must leave their document under that name.
void TKORReport::Convert() const {
  const QString out = m_settings.outputFile;
  const QString html = out + QLatin1String(".html");
  if (!QFileInfo::exists(html))
    throw EKORFileError(Tr("The report wrote no document to convert: \"%1\" does not exist.")
                            .arg(QDir::toNativeSeparators(html)));
  if (m_progress.onText) m_progress.onText(Tr("Converting report..."));
  // Tests the user's kind and not the run's, which is RTF for a PDF report as well.
  if (m_settings.kind == TKORReportKind::Rtf)
    ConvertHtmlToRtf(html, out, m_settings.name);
  else
    ConvertHtmlToPdf(html, out, m_settings.name);
  // Kept when the conversion failed (it threw): the user still has the report.
  QFile::remove(html);
}

// ---- Diagram image --------------------------------------------------------------------------

QString ReportImageFileName(const QString& projectFileName, const QString& diagramName) {
  // Project "shop" and diagram "Main view" give "shop_Main_view.GIF". Slashes are replaced too, so
  // a diagram name cannot add a folder to the path. Letters and digits of any script are kept.
  QString name = FileNameWithoutExt(projectFileName) + u'_' + diagramName;
  for (QChar& c : name)
    if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')) c = u'_';
  return name + QLatin1String(".GIF");
}

// Encodes the name as UTF-8 percent escapes, so "ORDER LINE" becomes "ORDER%20LINE". The result is
// plain ASCII, which is why reading it as Latin-1 loses nothing.
QString ReportLinkFragment(const QString& anchor) { return QString::fromLatin1(QUrl::toPercentEncoding(anchor)); }

// Builds the HTML map that makes entities and relationship lines in the diagram image clickable,
// for an image of the given pixel size. The result is empty without a diagram canvas, without
// controls on it, or for a size that is not positive.
QString BuildImageMap(const TKORDiagram* diagram, int width, int height) {
  auto* canvas = diagram ? dynamic_cast<TCVDiagramCanvas*>(diagram->Canvas()) : nullptr;
  if (!canvas || width <= 0 || height <= 0) return {};
  TCVPanel& panel = canvas->Panel();
  if (panel.Controls().isEmpty()) return {};
  // The extent the image was drawn from, shadows included.
  const int left = panel.GetExtentLeft(false);
  const int top = panel.GetExtentTop(false);
  const int right = panel.GetExtentRight(false, true);
  const int bottom = panel.GetExtentBottom(false, true);
  // An empty extent has nothing to map, and the scale factors below would divide by zero.
  if (right <= left || bottom <= top) return {};
  // Each axis scales by its own factor: the image may have been resized
  // without keeping the drawing's proportions.
  const double fx = static_cast<double>(width) / (right - left);
  // A drawing that spans 100 to 500 across, shown 200 pixels wide, has a factor of 200 / 400 =
  // 0.5, so x = 300 lands on (300 - 100) * 0.5 = 100. The vertical axis works the same way from
  // the top.
  const double fy = static_cast<double>(height) / (bottom - top);
  // Halves to even, as the default rounding mode does.
  const auto sx = [&](int x) { return static_cast<int>(std::nearbyint(fx * (x - left))); };
  const auto sy = [&](int y) { return static_cast<int>(std::nearbyint(fy * (y - top))); };
  // Only the anchor is encoded and escaped. The marker goes into the href as it stands, angle
  // brackets included, so it is still a placeholder in the returned text and not yet a file name.
  const auto area = [](QString& map, int x1, int y1, int x2, int y2, QLatin1String marker, const QString& anchor) {
    map += QLatin1String("<area shape=\"rect\" coords=\"") % QString::number(x1) % u',' % QString::number(y1) % u',' %
           QString::number(x2) % u',' % QString::number(y2) % QLatin1String("\" href=\"") % marker % u'#' %
           HtmlEscape(ReportLinkFragment(anchor)) % QLatin1String("\">");
  };

  QString map = QStringLiteral("<map name=\"QUINTOR_MAP\">");
  // Entities come before connectors because, where areas overlap, a browser follows the first one
  // listed: a click where a line meets a box opens the entity.
  for (const TCVControl* control : panel.Controls()) {
    if (!dynamic_cast<const TCVEntityControl*>(control) || !control->ModelObject()) continue;
    area(map, sx(control->Left()), sy(control->Top()), sx(control->Left() + control->Width()),
         sy(control->Top() + control->Height()), QLatin1String("<entfile>"), control->ModelObject()->GetName());
  }
  for (const TCVConnectorBase* connector : panel.Connectors()) {
    if (!connector->ModelObject()) continue;
    const QList<TCVPoint>& points = connector->Points();
    // Each pair of neighbouring points gives one rectangle, so a line of four points gives three,
    // and one with fewer than two points gives none.
    for (qsizetype i = 1; i < points.size(); ++i) {
      const int xa = sx(points[i - 1].x), ya = sy(points[i - 1].y);
      const int xb = sx(points[i].x), yb = sy(points[i].y);
      // A line has no width to click on, so it is widened by 2 pixels to each side: a horizontal
      // segment from (90,40) to (10,40) becomes 10,38,90,42. The min and max put the corners in
      // order whichever way the segment runs.
      if (ya == yb)
        area(map, std::min(xa, xb), yb - 2, std::max(xa, xb), yb + 2, QLatin1String("<relfile>"),
             connector->ModelObject()->GetName());
      else
        area(map, xb - 2, std::min(ya, yb), xb + 2, std::max(ya, yb), QLatin1String("<relfile>"),
             connector->ModelObject()->GetName());
    }
  }
  map += QLatin1String("</map>");
  return map;
}
