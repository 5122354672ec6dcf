/*
 * Lets the user choose what a report is made from and stores the choices in the process-wide
 * options. The constructor builds the controls, then LoadDialog fills them from those options, the
 * definitions in the templates folder and the project. Choosing another report runs
 * RefreshOptions, which rebuilds the option list. On OK, StoreSettings either throws and leaves
 * the dialog open or writes the choices back. It goes by which of the file, folder and style sheet
 * controls were hidden earlier to decide what to store.
 */
#include "frmGenerateReport.h"

#include "zApplication.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagrams.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zFolders.h"
#include "zGraphics.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zLayoutGroupBox.h"
#include "zOptions.h"
#include "zProject.h"
#include "zProjects.h"
#include "zRegistry.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Where the controls sit on the page, and the option list's two places.
constexpr int kLeft = 8;
constexpr int kWidth = 345;

}  // namespace

// A dot counts only after the last slash of either kind. In "out.d/report" the dot is at 3 and the
// slash at 5, so nothing is cut and the extension is added. In "report.txt" the dot at 6 is beyond
// -1, the result for no slash, so ".txt" is replaced.
QString ReportFileWithKindExtension(const QString& fileName, TKORReportKind kind) {
  if (fileName.isEmpty()) return fileName;
  // Indexed by the kind's value, so the order has to follow TKORReportKind; the caption, filter
  // and extension tables in the constructor depend on it too.
  static const char* const extensions[] = {".txt", ".html", ".pdf", ".doc"};
  const qsizetype folderEnd = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString stem = dot > folderEnd ? fileName.left(dot) : fileName;
  return stem + QLatin1String(extensions[static_cast<int>(kind)]);
}

TFormGenerateReport::TFormGenerateReport(QWidget* parent, TKORReportKind kind, const TKORProject* project,
                                         const QString& templatesFolder)
    : TFormSimple(parent), m_kind(kind), m_project(project), m_templatesFolder(IncludeTrailingSlash(templatesFolder)) {
  setObjectName(QStringLiteral("FormGenerateReport"));
  SetRegistryKey(RegistryRootKey);
  static const char* const captions[] = {QT_TR_NOOP("Generate text report"), QT_TR_NOOP("Generate HTML report"),
                                         QT_TR_NOOP("Generate PDF report"), QT_TR_NOOP("Generate RTF report")};
  setWindowTitle(tr(captions[static_cast<int>(kind)]));
  OkButton()->setText(tr("Generate report"));
  HelpButton()->hide();
  PlaceButtons();

  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(8, 8, 8, 0);
  m_pages = new QTabWidget(client);
  m_pages->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(m_pages);
  auto* general = new QWidget(m_pages);
  general->setObjectName(QStringLiteral("tsGeneral"));
  m_pages->addTab(general, tr("General"));

  const auto combo = [general](const char* name, const QString& caption) {
    auto* box = new TKORLabeledComboBox(general);
    box->setObjectName(QLatin1String(name));
    box->setEditable(false);
    box->SetLabelPosition(TLabelPosition::lpAbove);
    box->BoundLabel()->SetCaption(caption);
    return box;
  };
  m_reportName = combo("cbReportName", tr("Report:"));
  m_file = new TKORLabeledFilePicker(general);
  m_file->setObjectName(QStringLiteral("eFile"));
  m_file->SetLabelPosition(TLabelPosition::lpAbove);
  m_file->BoundLabel()->SetCaption(tr("Save report as:"));
  // The HTML entry is empty because LoadDialog hides the file picker for that kind and shows the
  // folder picker instead.
  static const char* const filters[] = {QT_TR_NOOP("Text files (*.txt)|*.txt"), "",
                                        QT_TR_NOOP("PDF documents (*.pdf)|*.pdf"),
                                        QT_TR_NOOP("MS Word documents (*.doc)|*.doc")};
  static const char* const extensions[] = {"txt", "html", "pdf", "doc"};
  m_file->SetFilter(tr(filters[static_cast<int>(kind)]));
  m_file->SetDefaultExt(QLatin1String(extensions[static_cast<int>(kind)]));
  if (QFileDialog* dialog = m_file->OpenDialog()) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
  }
  m_directory = new TKORLabeledDirectoryPicker(general);
  m_directory->setObjectName(QStringLiteral("eDirectory"));
  m_directory->SetLabelPosition(TLabelPosition::lpAbove);
  m_directory->BoundLabel()->SetCaption(tr("Save to directory:"));
  m_diagram = combo("cbDiagram", tr("Diagram:"));

  m_optionsGroup = new QGroupBox(tr("Report options "), general);
  m_optionsGroup->setObjectName(QStringLiteral("gpOptions"));
  m_noOptions = new QLabel(m_optionsGroup);
  m_noOptions->setObjectName(QStringLiteral("lReportOptions"));
  m_noOptions->setWordWrap(true);
  m_noOptions->hide();
  m_styleSheet = new TKORLabeledComboBox(m_optionsGroup);
  m_styleSheet->setObjectName(QStringLiteral("cbStyleSheet"));
  m_styleSheet->setEditable(false);
  m_styleSheet->SetLabelPosition(TLabelPosition::lpAbove);
  m_styleSheet->BoundLabel()->SetCaption(tr("Style sheet:"));
  m_options = new QListWidget(m_optionsGroup);
  m_options->setObjectName(QStringLiteral("lbOptions"));
  // The list takes the dialog's colour: it reads as part of the group.
  QPalette palette = m_options->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  m_options->setPalette(palette);

  // The options group: a note when there are none, the style sheet, the list.
  auto* optionsLayout = new QGridLayout(m_optionsGroup);
  optionsLayout->setContentsMargins(kLeft, 4, kLeft, 8);
  optionsLayout->addWidget(m_noOptions, 0, 0, 1, 2);
  const int listRow = AddLabeledRow(optionsLayout, 1, m_styleSheet);
  optionsLayout->addWidget(m_options, listRow, 0, 1, 2);
  optionsLayout->setRowStretch(listRow, 1);
  // The general page: each caption above its control, the options below.
  auto* generalLayout = new QGridLayout(general);
  generalLayout->setContentsMargins(kLeft, 8, kLeft, 8);
  generalLayout->setVerticalSpacing(3);
  int row = AddLabeledRow(generalLayout, 0, m_reportName);
  row = AddLabeledRow(generalLayout, row, m_file);
  row = AddLabeledRow(generalLayout, row, m_directory);
  row = AddLabeledRow(generalLayout, row, m_diagram);
  generalLayout->addItem(new QSpacerItem(0, 8), row++, 0);
  generalLayout->addWidget(m_optionsGroup, row, 0, 1, 3);
  generalLayout->setRowStretch(row, 1);
  generalLayout->setColumnStretch(0, 1);
  KeepDesignWidth(generalLayout, kWidth);
  generalLayout->setRowMinimumHeight(row, 248);

  connect(m_pages, &QTabWidget::currentChanged, this, [this] { FocusReport(); });
  // Needs the controls made above. It also comes before the resize, because the layout leaves out
  // the controls that loading hides.
  LoadDialog();
  // Fixed at the size its controls need.
  resize(0, 0);
  SetSizeable(false);
}

void TFormGenerateReport::LoadDialog() {
  TKOROptions& options = Options();
  // Written to the options at once, not on OK: a remembered "model.txt" becomes "model.pdf" when
  // the PDF dialog opens, and stays so after Cancel.
  options.reportOutputFile = ReportFileWithKindExtension(options.reportOutputFile, m_kind);
  const bool html = m_kind == TKORReportKind::Html;
  m_directory->setVisible(html);
  m_file->setVisible(!html);

  m_definitions.Load(m_templatesFolder);
  m_reportName->addItems(m_definitions.GetNames(m_kind));
  // Without a project the diagram list stays empty, and StoreSettings then refuses OK.
  if (m_project) {
    QStringList diagrams;
    m_project->Diagrams().GetDiagramNames(diagrams);
    m_diagram->addItems(diagrams);
  }
  if (html)
    m_directory->setText(options.reportOutputDir);
  else
    m_file->setText(options.reportOutputFile);

  // ListFiles matches without regard to case: "report.CSS" is a sheet too.
  QStringList sheets;
  ListFiles(m_templatesFolder, QStringLiteral("*.css"), sheets);
  for (const QString& sheet : std::as_const(sheets)) m_styleSheet->addItem(QFileInfo(sheet).fileName());
  if (html) {
    // MatchFixedString ignores case here, so the remembered sheet is found even if its file name
    // now differs in case. A miss gives -1, which the next line turns into the first sheet if
    // there is one.
    m_styleSheet->setCurrentIndex(m_styleSheet->findText(options.reportStyleSheet, Qt::MatchFixedString));
    if (m_styleSheet->currentIndex() < 0 && m_styleSheet->count() > 0) m_styleSheet->setCurrentIndex(0);
  }
  // Falls back to the first entry when the remembered text is not in the list, such as a diagram
  // of another project. An empty box is left without a selection.
  const auto select = [](QComboBox* box, const QString& text) {
    if (box->count() == 0) return;
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(index >= 0 ? index : 0);
  };
  select(m_diagram, options.reportDiagramName);
  select(m_reportName, options.reportName);
  RefreshOptions();
  // Connected last, so that filling and selecting above do not rebuild the option list each time;
  // the direct call has already built it once.
  connect(m_reportName, &QComboBox::currentIndexChanged, this, [this] { RefreshOptions(); });
}

TKORReportOptions TFormGenerateReport::AvailableOptions() const {
  // Sets one bit for each option: with a count of 23 this is 0x7FFFFF, bits 0 to 22. Without a
  // project or database settings the full set is returned.
  TKORReportOptions available = (1u << kReportOptionCount) - 1;
  const TKORDatabaseSettings* target = m_project ? m_project->DataDictionary().GetDatabaseSettings() : nullptr;
  if (!target) return available;
  const auto drop = [&available](bool supported, std::initializer_list<TKORReportOption> options) {
    if (supported) return;
    for (TKORReportOption option : options) available &= ~ReportOptionBit(option);
  };
  drop(target->enabletriggers, {TKORReportOption::Triggers});
  drop(target->enablesequences, {TKORReportOption::SequencesList, TKORReportOption::SequenceDetails});
  drop(target->enableprocedures, {TKORReportOption::ProceduresList, TKORReportOption::ProcedureDetails});
  drop(target->enableviews, {TKORReportOption::ViewsList, TKORReportOption::ViewDetails});
  drop(target->enabletableconstraints, {TKORReportOption::TableConstraints});
  return available;
}

const TKORReportDefinition* TFormGenerateReport::SelectedDefinition() const {
  return m_definitions.Find(m_reportName->currentText(), m_kind);
}

// Runs once from LoadDialog and again at each change of report. The items are made anew and
// checked, so what the user had unticked before is not kept.
void TFormGenerateReport::RefreshOptions() {
  m_styleSheet->hide();
  m_options->clear();
  if (const TKORReportDefinition* definition = SelectedDefinition()) {
    // An option needs both bits: a definition offering 0b0110 on a target that supports 0b0011
    // leaves 0b0010, one row for bit 1.
    const TKORReportOptions offered = definition->options & AvailableOptions();
    for (int bit = 0; bit < kReportOptionCount; ++bit) {
      if (!(offered & (1u << bit))) continue;
      auto* item = new QListWidgetItem(ReportOptionCaption(bit), m_options);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
    }
  }
  if (m_kind == TKORReportKind::Html) m_styleSheet->show();
  m_noOptions->hide();
  // isHidden tells whether the control itself was hidden. isVisible would be false on the first
  // call, when the dialog is not yet on screen, and the note could then appear even beside a style
  // sheet.
  if (m_styleSheet->isHidden() && m_options->count() == 0) {
    m_noOptions->setText(tr("No report options available for the selected report."));
    m_noOptions->show();
  }
}

void TFormGenerateReport::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  FocusReport();
}

void TFormGenerateReport::FocusReport() {
  if (m_pages->currentIndex() == 0) m_reportName->setFocus();
}

// When StoreSettings throws, the base accept is not reached, so the dialog stays open.
void TFormGenerateReport::accept() {
  StoreSettings();
  TFormSimple::accept();
}

void TFormGenerateReport::StoreSettings() {
  // Does not return: it throws after trying to move the focus to the control concerned. The four
  // checks stand before the first write, so a refusal leaves the options unchanged.
  const auto refuse = [](QWidget* control, const QString& message) {
    if (control->isEnabled() && control->isVisible()) control->setFocus();
    throw EKORError(message);
  };
  if (m_reportName->currentText().isEmpty()) refuse(m_reportName, tr("No report selected."));
  if (!m_file->isHidden() && m_file->text().isEmpty()) refuse(m_file, tr("No output file specified."));
  if (!m_directory->isHidden() && m_directory->text().isEmpty())
    refuse(m_directory, tr("No output directory specified."));
  if (m_diagram->currentText().isEmpty()) refuse(m_diagram, tr("No diagram selected."));

  TKOROptions& options = Options();
  options.reportName = m_reportName->currentText();
  // A hidden field is not stored, so a text report keeps the remembered folder, and an HTML report
  // keeps the remembered file name apart from its extension.
  if (!m_file->isHidden()) options.reportOutputFile = m_file->text();
  if (!m_directory->isHidden()) options.reportOutputDir = IncludeTrailingSlash(NormalizeFolder(m_directory->text()));
  // The user may have typed another extension: "model.doc" in the PDF dialog is stored as
  // "model.pdf".
  options.reportOutputFile = ReportFileWithKindExtension(options.reportOutputFile, m_kind);
  options.reportKind = static_cast<int>(m_kind);
  options.reportDiagramName = m_diagram->currentText();
  options.reportStyleSheet = m_styleSheet->isHidden() ? QString() : m_styleSheet->currentText();
  // Back from captions to bits by exact comparison.
  options.reportOptions = 0;
  // Rows hold a caption but no bit number, so each checked one is searched for among the captions.
  // Rows for bits 0 and 2 give 1 + 4 = 5. The first match wins, so the captions have to differ.
  for (int row = 0; row < m_options->count(); ++row) {
    const QListWidgetItem* item = m_options->item(row);
    if (item->checkState() != Qt::Checked) continue;
    for (int bit = 0; bit < kReportOptionCount; ++bit)
      if (ReportOptionCaption(bit) == item->text()) {
        options.reportOptions |= 1u << bit;
        break;
      }
  }
}

// No host or no active project is allowed: the dialog then opens with a null project and no
// diagrams. The parent is the host's window when there is one, otherwise the main form.
bool ShowReportDialog(TKORReportKind kind) {
  const TKORApplicationHost* host = ApplicationHost();
  const TKORProject* project = host && host->projects ? host->projects->GetActiveProject() : nullptr;
  TFormGenerateReport dialog(host && host->window ? host->window : MainForm(), kind, project);
  return dialog.exec() == QDialog::Accepted;
}
