/*
 * Turns the data model into an HTML report, either as a set of linked pages in the output folder
 * or, for the Rtf kind, as one HTML document written beside the output file's name. Generate reads
 * the captions and file names, copies the target's naming switches, groups attributes by domain,
 * counts the work and then hands over to BuildPages or BuildOneDocument. Both walk kKinds in order
 * and ask the options which lists and details to write. The building blocks append markup to the
 * page passed to them, and many choose their markup by m_oneDocument, so Generate has to set that
 * flag before any of them runs. Opening and closing blocks must be called in pairs, with Commit
 * last.
 */
#include "zReportGenerator.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zIniFile.h"
#include "zProcedure.h"
#include "zRelationshipBase.h"
#include "zReportPage.h"
#include "zSequence.h"
#include "zURLLabel.h"
#include "zView.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace {

// Looks the text up in the translation context "Reports"; without a translation Qt returns the
// text itself.
QString Tr(const char* text) { return QCoreApplication::translate("Reports", text); }

// The settings file's keys of each kind, with their defaults, and the
// options that ask for the kind's pages.
struct TKindKeys {
  // Middle part of the keys CAPTION_x, CAPTION_xLIST and FILE_xLIST.
  const char* plural;
  // Middle part of the keys CAPTION_xDETAILS and FILE_xDETAILS.
  const char* singular;
  // From here to detailsFile: the values used when the settings file has no entry for the key.
  const char* menuCaption;
  const char* listCaption;
  const char* listFile;
  const char* detailsCaption;
  const char* detailsFile;
  // The two options are independent: a kind may have a list, details, both or neither.
  TKORReportOption listOption;
  TKORReportOption detailsOption;
};
// KeysOf indexes this table with the number of the TKind value, so the rows must stand in the
// order of the enumerators. A row out of place would give a kind the captions, files and options
// of another.
const TKindKeys kKindKeys[TKORReportGen::kKindCount] = {
    {"ENTITIES", "ENTITY", "Entities", "List of entities", "entl.html", "Entity details", "entd.html",
     TKORReportOption::EntitiesList, TKORReportOption::EntityDetails},
    {"ATTRIBUTES", "ATTRIBUTE", "Attributes", "List of attributes", "attrl.html", "Attribute details", "attrd.html",
     TKORReportOption::AttributesList, TKORReportOption::AttributeDetails},
    {"RELATIONSHIPS", "RELATIONSHIP", "Relationships", "List of relationships", "rell.html", "Relationship details",
     "reld.html", TKORReportOption::RelationshipsList, TKORReportOption::RelationshipDetails},
    {"DOMAINS", "DOMAIN", "Domains", "List of domains", "doml.html", "Domain details", "domd.html",
     TKORReportOption::DomainsList, TKORReportOption::DomainDetails},
    {"VIEWS", "VIEW", "Views", "List of views", "viewl.html", "View details", "viewd.html",
     TKORReportOption::ViewsList, TKORReportOption::ViewDetails},
    {"PROCEDURES", "PROCEDURE", "Procedures", "List of procedures", "procl.html", "Procedure details", "procd.html",
     TKORReportOption::ProceduresList, TKORReportOption::ProcedureDetails},
    {"SEQUENCES", "SEQUENCE", "Sequences", "List of sequences", "seql.html", "Sequence details", "seqd.html",
     TKORReportOption::SequencesList, TKORReportOption::SequenceDetails},
};

// The index is not checked; the kind must be one of the enumerators that have a row.
const TKindKeys& KeysOf(TKORReportGen::TKind kind) { return kKindKeys[static_cast<int>(kind)]; }

// The order of the menu entries, the pages and the sections of the single document. ReadDefinition
// also fills the texts by this list, so a kind left out here would have neither captions nor file
// names.
constexpr TKORReportGen::TKind kKinds[] = {
    TKORReportGen::TKind::Entities, TKORReportGen::TKind::Attributes, TKORReportGen::TKind::Relationships,
    TKORReportGen::TKind::Domains,  TKORReportGen::TKind::Views,      TKORReportGen::TKind::Procedures,
    TKORReportGen::TKind::Sequences};

// For plain text and attribute values; markup that is already finished must not go through it, or
// its tags would show as text.
QString Escaped(const QString& text) { return HtmlEscape(text); }

}  // namespace

// The date is taken once here, so a run that passes midnight still carries a single date.
TKORReportGen::TKORReportGen(TKORDataDictionary& dictionary, QString definitionFile, TKORReportSettings settings)
    : m_dictionary(dictionary), m_definitionFile(std::move(definitionFile)), m_settings(std::move(settings)),
      m_today(QDate::currentDate()) {}

TKORReportGen::~TKORReportGen() = default;

// ---- Settings file and options ------------------------------------------------------------

TKORReportGen::TDefinition TKORReportGen::ReadDefinition(const QString& definitionFile) {
  TKORIniFile ini;
  try {
    ini.LoadFromFile(definitionFile);
  } catch (const EKORFileError&) {
    // A settings file that cannot be read gives the defaults.
  }
  const QString section = QStringLiteral("settings");
  const auto text = [&](const QString& key, const char* defaultValue) {
    return ini.ReadString(section, key, QLatin1String(defaultValue));
  };
  // File names become files of the output folder.
  const auto file = [&](const QString& key, const char* defaultValue) {
    // Names of pages that are not asked for are checked too, since all of them are read here. The
    // key goes into the description passed to the check, so that a complaint can tell which entry
    // is meant.
    const QString name = text(key, defaultValue);
    CheckPlainName(name, Tr("report file name (%1)").arg(key));
    return name;
  };

  TDefinition definition;
  definition.logical = ini.ReadBool(section, QStringLiteral("logical"), true);
  definition.reportName = text(QStringLiteral("CAPTION_REPORTNAME"), "Logical model");
  definition.projectDetailsCaption = text(QStringLiteral("CAPTION_PROJECTDETAILS"), "Project details");
  // The default is the name web servers and browsers commonly open first, so the project details
  // act as the start page.
  definition.projectDetailsFile = file(QStringLiteral("FILE_PROJECTDETAILS"), "index.html");
  definition.erDiagramCaption = text(QStringLiteral("CAPTION_ERDIAGRAM"), "ER diagram");
  definition.erDiagramFile = file(QStringLiteral("FILE_ERDIAGRAM"), "erdiagram.html");
  // For Entities the keys are CAPTION_ENTITIES, CAPTION_ENTITIESLIST, FILE_ENTITIESLIST,
  // CAPTION_ENTITYDETAILS and FILE_ENTITYDETAILS: the plural for the menu and the list, the
  // singular for the details.
  for (const TKind kind : kKinds) {
    const TKindKeys& keys = KeysOf(kind);
    const QString plural = QLatin1String(keys.plural);
    const QString singular = QLatin1String(keys.singular);
    TKindTexts& texts = definition.kinds[static_cast<size_t>(kind)];
    texts.menuCaption = text(QLatin1String("CAPTION_") + plural, keys.menuCaption);
    texts.listCaption = text(QLatin1String("CAPTION_") + plural + QLatin1String("LIST"), keys.listCaption);
    texts.listFile = file(QLatin1String("FILE_") + plural + QLatin1String("LIST"), keys.listFile);
    texts.detailsCaption = text(QLatin1String("CAPTION_") + singular + QLatin1String("DETAILS"), keys.detailsCaption);
    texts.detailsFile = file(QLatin1String("FILE_") + singular + QLatin1String("DETAILS"), keys.detailsFile);
  }
  return definition;
}

// Copies the switches at the start of a run, so a change to the target's settings shows at the
// next Generate.
void TKORReportGen::ReadOptions() {
  const TKORDatabaseSettings& target = m_dictionary.DatabaseSettings();
  m_pkNames = target.enablepkconstraintnames;
  m_notNullNames = target.enablenotnullconstraintnames;
  m_checkNames = target.enablecheckcolumnconstraintnames;
  m_defaultNames = target.enabledefaultconstraintnames;
}

bool TKORReportGen::ListOn(TKind kind) const { return On(KeysOf(kind).listOption); }
bool TKORReportGen::DetailsOn(TKind kind) const { return On(KeysOf(kind).detailsOption); }

// Runs the whole report. The steps depend on their order: the definition and options come first,
// then m_oneDocument, then the domain users and the progress total, and the writing last.
void TKORReportGen::Generate() {
  m_definition = ReadDefinition(m_definitionFile);
  ReadOptions();
  m_oneDocument = m_settings.kind == TKORReportKind::Rtf;
  // Any other report kind ends here, with no file written and no progress reported.
  if (m_settings.kind != TKORReportKind::Html && !m_oneDocument) return;

  // One pass over the attributes of the entities groups them by domain, and the pass is skipped
  // when no domain details are asked for.
  if (DetailsOn(TKind::Domains)) {
    QList<TKORAttribute*> attributes;
    QList<TKOREntity*> entities;
    m_dictionary.GetObjectsOfClass(entities);
    for (const TKOREntity* entity : std::as_const(entities))
      for (TKORNamedObject* child : entity->Attributes()) {
        // The cast is unchecked and relies on Attributes() holding nothing but TKORAttribute
        // objects.
        auto* attribute = static_cast<TKORAttribute*>(child);
        const int domainID = attribute->GetDomainID();
        // A negative ID stands for no domain, so such an attribute joins no group.
        if (domainID >= 0) m_domainUsers[domainID].append(attribute);
      }
  }
  m_progressDone = 0;
  m_progressTotal = 0;
  // Counts what CountProgress will later count: one step for each details section. With 40
  // entities in detail and 200 attributes as a list alone, the total is 40.
  for (const TKind kind : kKinds)
    if (DetailsOn(kind)) m_progressTotal += static_cast<int>(Objects(kind).size());

  if (m_oneDocument)
    BuildOneDocument();
  else
    BuildPages();
  // CountProgress reports at multiples of 64, so the end is reported here: 100 objects give calls
  // at 64 and at 100. Without any details the call is made with 0 and 0.
  if (m_progress.onCount) m_progress.onCount(m_progressTotal, m_progressTotal);
}

// Called once after each details section, in both forms of the report.
void TKORReportGen::CountProgress() {
  ++m_progressDone;
  // The mask is zero at 64, 128, 192 and so on, which keeps the callback from being called for
  // each object of a large model.
  if (m_progress.onCount && (m_progressDone & 63) == 0) m_progress.onCount(m_progressDone, m_progressTotal);
}

// ---- Objects --------------------------------------------------------------------------------

QString TKORReportGen::Anchor(const TKORNamedObject* object) {
  // Attribute names need to be unique within their table only, so the table's name goes in front:
  // ID of Orders becomes "Orders.ID". Without a table the result starts with the dot.
  if (const auto* attribute = dynamic_cast<const TKORAttribute*>(object)) {
    const TKORTable* table = attribute->GetEntity();
    return (table ? table->GetName() : QString()) + u'.' + attribute->GetName();
  }
  return object->GetName();
}

// The empty result means "no link", and DataCell then writes the text alone. It is given for a
// null object, with links turned off, and when the kind has no details section that the link could
// lead to.
QString TKORReportGen::DetailsLink(TKind kind, const TKORNamedObject* object) const {
  if (!object || !On(TKORReportOption::UseLinks) || !DetailsOn(kind)) return {};
  // Built from the same Anchor text as the object browser's links, so both lead to the same place.
  const QString fragment = ReportLinkFragment(Anchor(object));
  // One document: every section is in the same file.
  if (m_oneDocument) return u'#' + fragment;
  return Texts(kind).detailsFile + u'#' + fragment;
}

void TKORReportGen::SortByName(QList<TKORNamedObject*>& objects) {
  // Ignoring case; of equal names the later one comes first.
  std::reverse(objects.begin(), objects.end());
  // The folded names are made once per object instead of twice in each comparison.
  QList<QPair<QString, TKORNamedObject*>> keyed;
  keyed.reserve(objects.size());
  for (TKORNamedObject* object : std::as_const(objects)) keyed.append({object->GetName().toCaseFolded(), object});
  // Must be stable, because the reversal above decides the order of equal names. Ab, c, AB is
  // reversed to AB, c, Ab and sorted by the keys ab, c, ab to AB, Ab, c.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (qsizetype i = 0; i < keyed.size(); ++i) objects[i] = keyed[i].second;
}

// Builds a new list at each call, fetched by class from the dictionary and sorted if the settings
// ask for it. Keep the result where the same objects are needed twice.
QList<TKORNamedObject*> TKORReportGen::Objects(TKind kind) const {
  QList<TKORNamedObject*> objects;
  // A QList of a derived pointer type does not convert to a QList of the base type, so the
  // pointers are copied one by one.
  const auto take = [&objects](const auto& list) {
    objects.reserve(list.size());
    for (auto* object : list) objects.append(object);
  };
  switch (kind) {
    case TKind::Entities: {
      QList<TKOREntity*> list;
      m_dictionary.GetEntities(list);
      take(list);
      break;
    }
    case TKind::Attributes: {
      QList<TKORAttribute*> list;
      m_dictionary.GetAllAttributes(list);
      take(list);
      break;
    }
    case TKind::Relationships: {
      QList<TKORRelationshipBase*> list;
      m_dictionary.GetRelationships(list);
      take(list);
      break;
    }
    case TKind::Domains: {
      QList<TKORDomain*> list;
      m_dictionary.GetDomains(list);
      take(list);
      break;
    }
    case TKind::Views: {
      QList<TKORView*> list;
      m_dictionary.GetViews(list);
      take(list);
      break;
    }
    case TKind::Procedures: {
      QList<TKORProcedure*> list;
      m_dictionary.GetProcedures(list);
      take(list);
      break;
    }
    case TKind::Sequences: {
      QList<TKORSequence*> list;
      m_dictionary.GetSequences(list);
      take(list);
      break;
    }
  }
  SortIfAsked(objects);
  return objects;
}

// ---- Building blocks ------------------------------------------------------------------------

void TKORReportGen::PageHeader(TReportPage& page) const {
  // Leaves html and body open for PageFooter to close. Used by the multi-page report;
  // BuildOneDocument writes its own head.
  page.Line(u"<!DOCTYPE html>");
  page.Line(u"<html>");
  page.Line(u"<head>");
  page.Line(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  page.Line(u"<meta name=\"keywords\" content=\"Quintor for Databases - HTML Report\">");
  page.Line(QLatin1String("<meta name=\"author\" content=\"Korvanta - ") % Escaped(MakerWebAddress) %
            QLatin1String("\">"));
  page.Line(u"<title>Quintor for Databases V4 - HTML Report</title>");
  page.Line(QLatin1String("<link rel=\"stylesheet\" type=\"text/css\" media=\"screen,print\" href=\"") %
            QLatin1String(kStyleSheetName) % QLatin1String("\" title=\"report\">"));
  page.Line(u"</head>");
  page.Line(u"<body bgcolor=\"#FFFFFF\" leftmargin=\"20\" topmargin=\"10\" marginwidth=\"20\" marginheight=\"10\">");
  page.Line(QLatin1String("<div class=\"top\">") % Escaped(m_definition.reportName) % QLatin1String("</div>"));
}

void TKORReportGen::PageFooter(TReportPage& page) const {
  // Closes what PageHeader opened, so the chapter must have been ended before.
  page.Line(u"</body>");
  page.Line(u"</html>");
}

// The same menu goes on all pages of the multi-page report, and it names just those pages that
// BuildPages writes, under the same options.
void TKORReportGen::Menu(TReportPage& page) const {
  const auto entry = [&page](const QString& file, const QString& caption) {
    page.Line(QLatin1String("<li><a href=\"") % Escaped(file) % QLatin1String("\">") % Escaped(caption) %
              QLatin1String("</a></li>"));
  };
  page.Line(u"<ul id=\"menu\">");
  entry(m_definition.projectDetailsFile, m_definition.projectDetailsCaption);
  if (On(TKORReportOption::ERDiagram)) entry(m_definition.erDiagramFile, m_definition.erDiagramCaption);
  for (const TKind kind : kKinds) {
    // One entry per kind: it leads to the list when there is one, otherwise to the details. A kind
    // with neither gets no entry, as its link would have no page.
    if (ListOn(kind))
      entry(Texts(kind).listFile, Texts(kind).menuCaption);
    else if (DetailsOn(kind))
      entry(Texts(kind).detailsFile, Texts(kind).menuCaption);
  }
  page.Line(u"</ul>");
}

void TKORReportGen::TabRow(TReportPage& page, const QStringList& captions, const QStringList& files,
                           const QString& active) const {
  // The single document has no other pages to switch to, so the tabs shrink to the active caption
  // as a heading; captions and files are not looked at and may be empty.
  if (m_oneDocument) {
    page.Line(QLatin1String("<font size=3 color=green><B>") % Escaped(active) %
              QLatin1String("</B></font><font size=3 color=black>"));
    page.Line(u"<BR>");
    page.Line(u"<BR>");
    return;
  }
  // Captions and files are lists: a caption holding a comma is one tab.
  if (captions.isEmpty()) return;
  page.Line(u"<div class=\"row\">");
  for (qsizetype i = 0; i < captions.size(); ++i) {
    // The active tab is recognised by its text, so `active` must equal one of the captions
    // exactly. The others become links.
    if (captions[i] == active)
      page.Line(QLatin1String("<div class=\"activetab\">") % Escaped(captions[i]) % QLatin1String("</div>"));
    else
      page.Line(QLatin1String("<div class=\"tab\"><a href=\"") % Escaped(files.value(i)) % QLatin1String("\">") %
                Escaped(captions[i]) % QLatin1String("</a></div>"));
  }
  page.Line(u"</div>");
}

void TKORReportGen::ChapterStart(TReportPage& page, const QStringList& browserNames,
                                 const QStringList& browserAnchors) const {
  // ChapterEnd closes a div or a table by the same flag, so the flag must not change between the
  // two calls.
  if (m_oneDocument) {
    // A block element may hold the tables of the section, which a paragraph
    // may not; the page break is the same.
    page.Line(u"<div style=\"page-break-before: always\">");
    return;
  }
  page.Line(u"<table width=90% border=0 cellSpacing=0 cellPadding=0 class=\"chapter\">");
  page.Line(u"<tr>");
  // Without names the left cell is left out altogether and the content cell is the row's only one.
  if (!browserNames.isEmpty()) {
    page.Line(u"<td class=\"left\" valign=top>");
    page.Line(u"<ul id=\"objectbrowser\">");
    // The two lists run in parallel: there must be an anchor for each name, at the same index.
    for (qsizetype i = 0; i < browserNames.size(); ++i)
      page.Line(QLatin1String("<li><a href=\"#") % ReportLinkFragment(browserAnchors[i]) % QLatin1String("\">") %
                Escaped(browserNames[i]) % QLatin1String("</a></li>"));
    page.Line(u"</ul>");
    page.Line(u"</td>");
  }
  page.Line(u"<td class=\"right\" valign=top>");
}

void TKORReportGen::ChapterEnd(TReportPage& page) const {
  // Mirrors ChapterStart: the div for the single document, otherwise the content cell, its row and
  // the table.
  if (m_oneDocument) {
    page.Line(u"</div>");
    return;
  }
  page.Line(u"</td>");
  page.Line(u"</tr>");
  page.Line(u"</table>");
}

void TKORReportGen::ObjectHeading(TReportPage& page, const QString& text) const {
  // The single document links no style sheet, so its look is written into the markup; the pages
  // leave it to the class.
  if (m_oneDocument)
    page.Line(QLatin1String("<BR><font color=black><b>") % Escaped(text) %
              QLatin1String("</b></font><BR><BR><font color=black>"));
  else
    page.Line(QLatin1String("<div class=\"objectname\">") % Escaped(text) % QLatin1String("</div>"));
}

void TKORReportGen::DetailsHeading(TReportPage& page, const QString& text) const {
  page.Line(QLatin1String("<div class=\"details\">") % Escaped(text) % QLatin1String("</div>"));
}

void TKORReportGen::TableStart(TReportPage& page) const {
  // Rows follow through LabelRow or HeaderRow, and TableEnd has to close the table.
  page.Line(u"<table width=\"100%\" border=0 class=\"detailstable\">");
}

void TKORReportGen::TableEnd(TReportPage& page) const { page.Line(u"</table>"); }

// Appends one cell to the current line without ending it; the caller opens and closes the row. The
// caption is plain text and is escaped here, unlike the text of DataCell.
void TKORReportGen::LabelCell(TReportPage& page, const QString& caption, int width) const {
  QString& text = page.Text();
  // The width is a percentage: 20 gives "width=20% ", with the space that parts it from the class.
  // Zero or less leaves the attribute out, and the browser sizes the column.
  const QString widthText = width > 0 ? QLatin1String("width=") % QString::number(width) % QLatin1String("% ") : QString();
  if (m_oneDocument)
    text += QLatin1String("<td bgcolor=#F0F2FF ") % widthText % QLatin1String("class=\"fieldname\"><font color=black>") %
            Escaped(caption) % QLatin1String("</font><font color=black></td>");
  else
    text += QLatin1String("<td ") % widthText % QLatin1String("class=\"fieldname\">") % Escaped(caption) %
            QLatin1String("</td>");
}

// The text goes in as it is, because it may hold markup; a caller with plain text must escape it
// first. The link is escaped here.
void TKORReportGen::DataCell(TReportPage& page, const QString& text, const QString& link) const {
  QString& line = page.Text();
  if (link.isEmpty())
    line += QLatin1String("<td class=\"fielddata\">") % text % QLatin1String("</td>");
  else
    line += QLatin1String("<td class=\"fielddata\"><A HREF=\"") % Escaped(link) % QLatin1String("\">") % text %
            QLatin1String("</A></td>");
}

void TKORReportGen::LabelRow(TReportPage& page, const QString& caption, const QString& text, int width,
                             const QString& link) const {
  // Text() is appended to directly so that both cells stay on one line; Line then adds the row's
  // end.
  page.Text() += u"<tr>";
  LabelCell(page, caption, width);
  DataCell(page, text, link);
  page.Line(u"</tr>");
}

void TKORReportGen::HeaderRow(TReportPage& page, const QStringList& captions) const {
  page.Text() += u"<tr>";
  for (const QString& caption : captions) LabelCell(page, caption);
  page.Line(u"</tr>");
}

void TKORReportGen::AnchorLine(TReportPage& page, const QString& anchor) const {
  // The name must be the text Anchor gives for the object, since that is what DetailsLink and the
  // object browser point to.
  page.Line(QLatin1String("<A NAME=\"") % Escaped(anchor) % QLatin1String("\"></A>"));
}

// ---- Multi-page report ----------------------------------------------------------------------

QString TKORReportGen::OutputFolder() const { return IncludeTrailingSlash(m_settings.outputDir); }

void TKORReportGen::BuildPages() {
  const QString folder = OutputFolder();
  // Frames a page that has neither tabs nor an object browser round the body passed as a member
  // function. Commit comes last, so a body that throws does not reach it.
  const auto simplePage = [&](const QString& file, void (TKORReportGen::*body)(TReportPage&) const) {
    TReportPage page(folder + file);
    PageHeader(page);
    Menu(page);
    ChapterStart(page, {}, {});
    (this->*body)(page);
    ChapterEnd(page);
    PageFooter(page);
    page.Commit();
  };
  // Written whatever the options say, as the menu has a fixed entry for it.
  simplePage(m_definition.projectDetailsFile, &TKORReportGen::ProjectDetailsBody);
  if (On(TKORReportOption::ERDiagram)) simplePage(m_definition.erDiagramFile, &TKORReportGen::ERDiagramBody);

  for (const TKind kind : kKinds) {
    // Filled in pairs, so a caption and its file share an index. Both are complete before either
    // page is written, because the list page and the details page show the same tabs.
    QStringList captions, files;
    if (ListOn(kind)) {
      captions.append(Texts(kind).listCaption);
      files.append(Texts(kind).listFile);
    }
    if (DetailsOn(kind)) {
      captions.append(Texts(kind).detailsCaption);
      files.append(Texts(kind).detailsFile);
    }
    if (ListOn(kind)) WriteListPage(kind, captions, files);
    if (DetailsOn(kind)) WriteDetailPage(kind, captions, files);
  }
}

// Writes the kind's list on a page of its own. No progress is counted here, as the total covers
// details sections alone.
void TKORReportGen::WriteListPage(TKind kind, const QStringList& tabCaptions, const QStringList& tabFiles) {
  TReportPage page(OutputFolder() + Texts(kind).listFile);
  PageHeader(page);
  Menu(page);
  TabRow(page, tabCaptions, tabFiles, Texts(kind).listCaption);
  ChapterStart(page, {}, {});
  ListTable(page, kind);
  ChapterEnd(page);
  PageFooter(page);
  page.Commit();
}

void TKORReportGen::WriteDetailPage(TKind kind, const QStringList& tabCaptions, const QStringList& tabFiles) {
  // One list serves the object browser and the sections, which therefore come in the same order.
  const QList<TKORNamedObject*> objects = Objects(kind);
  QStringList browserNames, browserAnchors;
  // With the option off both lists stay empty, and ChapterStart then leaves the browser out.
  if (On(TKORReportOption::ObjectBrowser)) {
    browserNames.reserve(objects.size());
    browserAnchors.reserve(objects.size());
    for (const TKORNamedObject* object : objects) {
      // The browser shows the bare name while the anchor carries the table: two attributes called
      // ID look alike in it but lead to different sections.
      browserNames.append(object->GetName());
      browserAnchors.append(Anchor(object));
    }
  }
  TReportPage page(OutputFolder() + Texts(kind).detailsFile);
  PageHeader(page);
  Menu(page);
  TabRow(page, tabCaptions, tabFiles, Texts(kind).detailsCaption);
  ChapterStart(page, browserNames, browserAnchors);
  for (TKORNamedObject* object : objects) {
    DetailsSection(page, kind, object);
    CountProgress();
  }
  ChapterEnd(page);
  PageFooter(page);
  page.Commit();
}

// ---- One document ---------------------------------------------------------------------------

void TKORReportGen::WriteSection(TReportPage& page, const QString& caption, const std::function<void()>& body) const {
  // The chapter is opened before the caption, the reverse of the separate pages: the caption has
  // to lie inside the block with the page break, or it would stay at the foot of the page before.
  ChapterStart(page, {}, {});
  TabRow(page, {}, {}, caption);
  body();
  ChapterEnd(page);
}

void TKORReportGen::BuildOneDocument() {
  // The suffix is added to the full name and replaces nothing: "model.rtf" gives "model.rtf.html".
  TReportPage page(m_settings.outputFile + QLatin1String(".html"));
  // One skeleton round the whole document: a converter reads up to the
  // first end of the document only.
  page.Line(u"<!DOCTYPE html>");
  page.Line(u"<html>");
  page.Line(u"<head>");
  page.Line(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  page.Line(QLatin1String("<title>") % Escaped(m_settings.name) % QLatin1String("</title>"));
  page.Line(u"</head>");
  page.Line(u"<body>");
  // The title page: the report's name, the project's name, then the author and the date in the
  // system's short format. It stands before the first section, whose page break ends it.
  page.Line(QLatin1String("<CENTER><BR><BR><BR><BR><BR><BR><BR><TABLE BORDER=0><TR><TD ALIGN=CENTER><font SIZE=5>") %
            Escaped(m_settings.name) %
            QLatin1String("</font><font size=3 color=black><BR><BR><BR><FONT SIZE=5>For</FONT><font size=3 "
                          "color=black><BR><BR><BR><FONT SIZE=5>") %
            Escaped(m_project.name) %
            QLatin1String("</FONT><font size=3 color=black></TD></TR></TABLE></CENTER>"
                          "<BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR>"
                          "<TABLE BORDER=0><TR><TD ALIGN=RIGHT><font size=3 color=black>Author: ") %
            Escaped(m_project.author) % QLatin1String("<BR>Date: ") %
            Escaped(QLocale::system().toString(m_today, QLocale::ShortFormat)) %
            QLatin1String("</font></TD></TR></TABLE>"));

  // The sections follow the order in which BuildPages writes its pages.
  WriteSection(page, QStringLiteral("Project details"), [&] { ProjectDetailsBody(page); });
  if (On(TKORReportOption::ERDiagram)) WriteSection(page, QStringLiteral("ER diagram"), [&] { ERDiagramBody(page); });
  for (const TKind kind : kKinds) {
    // WriteSection calls the body before it returns, so capturing the page and the loop's variable
    // by reference holds.
    if (ListOn(kind)) WriteSection(page, Texts(kind).listCaption, [&] { ListTable(page, kind); });
    if (DetailsOn(kind)) {
      // Fetched outside the body and used once; the sections are counted one by one, as in
      // WriteDetailPage, so the progress total fits both forms.
      const QList<TKORNamedObject*> objects = Objects(kind);
      WriteSection(page, Texts(kind).detailsCaption, [&] {
        for (TKORNamedObject* object : objects) {
          DetailsSection(page, kind, object);
          CountProgress();
        }
      });
    }
  }
  page.Line(u"</body>");
  page.Line(u"</html>");
  page.Commit();
}
