/*
 * Shows two models side by side and lets the user export their differences as an HTML report. The
 * comparison object supplies the main rows, the detail rows and the report; rows reach the grids
 * as XML, and a delegate paints states as pictures and colours. Moving to another main row
 * rebuilds the details from that row's values. The functions at the end load two archived versions
 * into fresh models, mark their differences and open the dialog. Column widths and the splitter
 * height are kept in the registry, and failing to save them never stops the dialog from closing.
 */
#include "frmDifferences.h"

#include "frmDialog.h"
#include "frmProgress.h"
#include "zDataDictionary.h"
#include "zDrawnIcon.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zFolders.h"
#include "zOptions.h"
#include "zProject.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zSettingsList.h"
#include "zVersions.h"
#include "zXMLGrid.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kMainGridKey = RegistryRootKey + QLatin1String("\\Grids\\maindiff");
const QString kDetailsGridKey = RegistryRootKey + QLatin1String("\\Grids\\detailsdiff");
const QString kSplittersKey = RegistryRootKey + QLatin1String("\\Splitters");
constexpr char kMainHeightValue[] = "FrmDifferencesPanelMainHeight";
constexpr int kDefaultMainHeight = 200;

QString Tr(const char* text) { return QCoreApplication::translate("TFormDifferences", text); }

// The legend's pictures of the four states, drawn on the 16 x 16 grid.
QIcon StatusIcon(const QString& status) {
  // The four pictures are drawn once, on first use, and shared by the grids and the legend.
  static const QIcon unchanged = RenderIcon([](QPainter& p) {
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    p.drawLine(4, 6, 12, 6);
    p.drawLine(4, 10, 12, 10);
  });
  static const QIcon changed = RenderIcon([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Qt::blue));
    p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 8), QPoint(8, 14), QPoint(2, 8)}));
  });
  static const QIcon added = RenderIcon([](QPainter& p) {
    p.setPen(QPen(QColor(0, 0x80, 0), 3));
    p.drawLine(8, 3, 8, 13);
    p.drawLine(3, 8, 13, 8);
  });
  static const QIcon deleted = RenderIcon([](QPainter& p) {
    p.setPen(QPen(QColor(Qt::red), 3));
    p.drawLine(4, 4, 12, 12);
    p.drawLine(12, 4, 4, 12);
  });
  if (status == QLatin1String(KORDiffStatus::Unchanged)) return unchanged;
  if (status == QLatin1String(KORDiffStatus::Changed)) return changed;
  if (status == QLatin1String(KORDiffStatus::New)) return added;
  if (status == QLatin1String(KORDiffStatus::Deleted)) return deleted;
  // Any other status gets an empty icon, so its cell shows no picture.
  return {};
}

// A framed initial for each type of object the main list holds.
QIcon TypeIcon(const QString& type) {
  static const QHash<QString, QIcon> icons = [] {
    QHash<QString, QIcon> made;
    for (const TKORObjectType kind : {KORObjectType::Entity, KORObjectType::Domain, KORObjectType::Sequence,
                                      KORObjectType::View, KORObjectType::Procedure}) {
      // The map is keyed by the same type name the cell text is looked up with. A type outside
      // this list finds nothing and gets an empty icon.
      const QString name = ObjectTypeName(kind);
      made.insert(name, RenderIcon([name](QPainter& p) {
                    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 1));
                    p.setBrush(QColor(0xe8, 0xf0, 0xff));
                    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
                    QFont font = p.font();
                    font.setPixelSize(10);
                    font.setBold(true);
                    p.setFont(font);
                    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, name.left(1));
                  }));
    }
    return made;
  }();
  return icons.value(type);
}

// Paints the status and type cells as pictures and colours the texts by the
// row's status: red for what went, green for what came, blue for a change.
class TDiffDelegate : public QStyledItemDelegate {
public:
  // The column numbers must follow the order in which the grid adds its columns. A grid without a
  // type column passes -1, which no valid cell has.
  TDiffDelegate(QObject* parent, int oldColumn, int newColumn, int statusColumn, int typeColumn, bool mainList)
      : QStyledItemDelegate(parent),
        m_oldColumn(oldColumn),
        m_newColumn(newColumn),
        m_statusColumn(statusColumn),
        m_typeColumn(typeColumn),
        m_mainList(mainList) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell(option);
    // Fills the copy with the cell's own data; its text is what the icon lookups below go by.
    initStyleOption(&cell, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int column = index.column();
    if (column == m_statusColumn || column == m_typeColumn) {
      const QIcon icon = column == m_statusColumn ? StatusIcon(cell.text) : TypeIcon(cell.text);
      // With the text cleared, the style draws just the background and selection, and the picture
      // is then painted over them in the centre.
      cell.text.clear();
      style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
      icon.paint(painter, cell.rect, Qt::AlignCenter);
      return;
    }
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    // The main list goes by the selected state of the cell. The details list goes by the row of
    // the current cell, so the whole row counts as highlighted. Such rows keep the style's own
    // text colours, as red, green or blue could be hard to read on the highlight.
    const bool highlighted = m_mainList ? (cell.state & QStyle::State_Selected) != 0
                                        : view && view->currentIndex().row() == index.row();
    if (!highlighted) {
      // The status is taken from the row's status cell, so each text column can judge its colour
      // without knowing the item behind the row.
      const QString status = index.siblingAtColumn(m_statusColumn).data().toString();
      QColor colour;
      // A change colours the texts on both sides. A deleted object is coloured in the old column
      // only and a new one in the new column only.
      if (status == QLatin1String(KORDiffStatus::Changed))
        colour = Qt::blue;
      else if (status == QLatin1String(KORDiffStatus::Deleted) && column == m_oldColumn)
        colour = Qt::red;
      else if (status == QLatin1String(KORDiffStatus::New) && column == m_newColumn)
        colour = QColor(0, 0x80, 0);
      if (colour.isValid()) cell.palette.setColor(QPalette::Text, colour);
    }
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  }

private:
  int m_oldColumn;
  int m_newColumn;
  int m_statusColumn;
  int m_typeColumn;
  bool m_mainList;
};

// Widths are stored by position, as col0, col1 and so on. Inserting or reordering columns would
// hand saved widths to the wrong ones.
QString WidthValueName(int column) { return QStringLiteral("col%1").arg(column); }

// Needs the grid's columns to exist already. A missing value reads as 0 and leaves the column at
// the width it was added with.
void LoadWidths(TKORXMLGrid& grid, const QString& key) {
  const TKORRegistryKey registry(key);
  for (int column = 0; column < grid.ColumnCount(); ++column)
    if (const int width = registry.ReadInteger(WidthValueName(column), 0); width > 0)
      grid.View()->header()->resizeSection(column, width);
}

// Called from the form's destructor, from which no exception may escape; hence the catch of
// everything.
void SaveWidths(const TKORXMLGrid& grid, const QString& key) {
  try {
    TKORRegistryKey registry(key);
    for (int column = 0; column < grid.ColumnCount(); ++column)
      registry.WriteInteger(WidthValueName(column), grid.View()->header()->sectionSize(column));
    registry.Flush();
  } catch (...) {
    // A store that cannot be written costs the widths only.
  }
}

}  // namespace

TFormDifferences::TFormDifferences(TKORDataDictionary& newModel, TKORDataDictionary& oldModel,
                                   const QString& oldLabel, const QString& newLabel, QWidget* parent)
    : TFormSimple(parent), m_differences(newModel, oldModel) {
  setObjectName(QStringLiteral("FormDifferences"));
  setWindowTitle(Tr("Differences between ") + oldLabel + Tr(" and ") + newLabel);
  SetRegistryKey(RegistryRootKey);
  // The dialog edits nothing, so the only way out it offers is the cancel button, relabelled as
  // Close.
  OkButton()->hide();
  CancelButton()->setText(Tr("Close"));
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("TheDifferencesdialogexplain")); }));
  m_export = new QPushButton(Tr("Export to HTML file..."), ButtonPanel());
  m_export->setObjectName(QStringLiteral("bExport"));
  AddButtonPanelWidget(m_export);
  PlaceButtons();

  auto* layout = new QVBoxLayout(ClientPanel());
  m_splitter = new QSplitter(Qt::Vertical, ClientPanel());
  m_splitter->setObjectName(QStringLiteral("Splitter"));
  m_splitter->setChildrenCollapsible(false);
  auto* mainPanel = new QWidget(m_splitter);
  mainPanel->setObjectName(QStringLiteral("pMain"));
  auto* mainLayout = new QVBoxLayout(mainPanel);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  m_mainGrid = new TKORXMLGrid(mainPanel);
  m_mainGrid->setObjectName(QStringLiteral("MainGrid"));
  m_mainGrid->RowTag = QStringLiteral("DIFFITEM");
  m_mainGrid->Sortable = true;
  m_mainGrid->SetButtons(0);
  m_mainGrid->AddColumn(Tr("Type"), QStringLiteral("OBJECTTYPE"), true, 80);
  m_mainGrid->AddColumn(oldLabel, QStringLiteral("OLDOBJECT"), true, 230);
  m_mainGrid->AddColumn(Tr("Status"), QStringLiteral("STATUS"), true, 80);
  m_mainGrid->AddColumn(newLabel, QStringLiteral("NEWOBJECT"), true, 230);
  // Columns here are type 0, old 1, status 2 and new 3, and the delegate gets them as old, new,
  // status, type. A view does not own its delegate, so the grid is made its parent to delete it.
  m_mainGrid->View()->setItemDelegate(new TDiffDelegate(m_mainGrid, 1, 3, 2, 0, true));
  m_mainGrid->View()->setRootIsDecorated(false);
  mainLayout->addWidget(m_mainGrid);

  auto* detailsPanel = new QWidget(m_splitter);
  detailsPanel->setObjectName(QStringLiteral("pDetails"));
  auto* detailsLayout = new QVBoxLayout(detailsPanel);
  detailsLayout->setContentsMargins(0, 0, 0, 0);
  detailsLayout->addWidget(new QLabel(Tr("Details"), detailsPanel));
  m_detailsGrid = new TKORXMLGrid(detailsPanel);
  m_detailsGrid->setObjectName(QStringLiteral("DetailsGrid"));
  m_detailsGrid->RowTag = QStringLiteral("DIFFITEM");
  m_detailsGrid->SetButtons(0);
  m_detailsGrid->AddColumn(oldLabel, QStringLiteral("OLDOBJECT"), true, 230);
  m_detailsGrid->AddColumn(Tr("Status"), QStringLiteral("STATUS"), true, 80);
  m_detailsGrid->AddColumn(newLabel, QStringLiteral("NEWOBJECT"), true, 230);
  // Without a type column the numbers shift to old 0, status 1 and new 2.
  m_detailsGrid->View()->setItemDelegate(new TDiffDelegate(m_detailsGrid, 0, 2, 1, -1, false));
  m_detailsGrid->View()->setRootIsDecorated(false);
  QFont mono(QStringLiteral("Courier New"), 9);
  // The families are tried in turn; the style hint guides the choice when none of them is
  // installed.
  mono.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"),
                    QStringLiteral("Liberation Mono")});
  mono.setStyleHint(QFont::TypeWriter);
  m_detailsGrid->View()->setFont(mono);
  detailsLayout->addWidget(m_detailsGrid);
  // Extra height goes to the details pane when the dialog grows, while the main list keeps its
  // own.
  m_splitter->setStretchFactor(1, 1);
  layout->addWidget(m_splitter, 1);

  auto* legend = new QWidget(ClientPanel());
  legend->setObjectName(QStringLiteral("pLegend"));
  auto* legendLayout = new QHBoxLayout(legend);
  legendLayout->setContentsMargins(8, 0, 0, 0);
  legendLayout->setSpacing(8);
  for (const char* status :
       {KORDiffStatus::Unchanged, KORDiffStatus::Changed, KORDiffStatus::New, KORDiffStatus::Deleted}) {
    auto* picture = new QLabel(legend);
    picture->setPixmap(StatusIcon(QLatin1String(status)).pixmap(16, 16));
    legendLayout->addWidget(picture);
    // The caption is the translated status, while the picture is chosen by the untranslated one
    // that StatusIcon compares with.
    legendLayout->addWidget(new QLabel(Tr(status), legend));
    legendLayout->addSpacing(8);
  }
  legendLayout->addStretch();
  layout->addWidget(legend);

  // Must come after all AddColumn calls, as only existing columns can be resized.
  LoadWidths(*m_mainGrid, kMainGridKey);
  LoadWidths(*m_detailsGrid, kDetailsGridKey);
  m_mainItems = m_differences.MainItems();
  m_mainGrid->XmlText = DiffItemsXml(m_mainItems);
  m_mainGrid->LoadRows();
  // The XML text served the rows; the rows keep their own copies.
  m_mainGrid->XmlText.clear();
  // Connected after the rows are loaded, so that filling the grid does not already ask for
  // details. The first details come when showEvent focuses the first row.
  connect(m_mainGrid->View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded(this, [this] { ShowDetails(); }));
  connect(m_export, &QPushButton::clicked, this, Guarded(this, [this] { ExportToHtml(); }));
  resize(943, 687);
}

// The grids are child widgets and are deleted by the base class after this body, so they can still
// be read here.
TFormDifferences::~TFormDifferences() {
  SaveWidths(*m_mainGrid, kMainGridKey);
  SaveWidths(*m_detailsGrid, kDetailsGridKey);
}

void TFormDifferences::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // A dialog gets this event each time it is shown; the saved height and the first row are applied
  // only once, so a later showing keeps what the user has set.
  if (m_shown) return;
  m_shown = true;
  // Both panes always get at least 1. With a saved height of 200, a splitter 600 high is split
  // into 200 and 400; one only 150 high makes total 201 and the sizes 200 and 1, which the
  // splitter then fits to its real height.
  const int height = std::max(1, ReadRegistryInteger(kSplittersKey, QLatin1String(kMainHeightValue), kDefaultMainHeight));
  const int total = std::max(m_splitter->height(), height + 1);
  m_splitter->setSizes({height, total - height});
  m_mainGrid->setFocus();
  if (m_mainGrid->RowCount() > 0) m_mainGrid->FocusRow(m_mainGrid->Row(0));
}

// Accepting, rejecting and closing a dialog all pass through here, so the height is saved
// whichever way it ends. A failed write must not keep the base call from running.
void TFormDifferences::done(int result) {
  try {
    WriteRegistryInteger(kSplittersKey, QLatin1String(kMainHeightValue), m_splitter->sizes().value(0));
  } catch (...) {
    // A store that cannot be written costs the height only.
  }
  TFormSimple::done(result);
}

void TFormDifferences::ShowDetails() {
  const QModelIndex current = m_mainGrid->View()->currentIndex();
  m_detailItems.clear();
  // The row is rebuilt from the focused row's values and not looked up by position in m_mainItems,
  // because the list can be sorted and its positions then differ. OBJECTID has no column of its
  // own and is read from the row by its tag. Without a current row the item list stays empty and
  // the details grid is emptied.
  if (current.isValid()) {
    TKORDiffItem row;
    row.objectType = m_mainGrid->GetFocusedValue(QStringLiteral("OBJECTTYPE"));
    row.status = m_mainGrid->GetFocusedValue(QStringLiteral("STATUS"));
    row.objectID = m_mainGrid->GetFocusedValue(QStringLiteral("OBJECTID"));
    m_detailItems = m_differences.Details(row);
  }
  m_detailsGrid->XmlText = DiffItemsXml(m_detailItems);
  m_detailsGrid->LoadRows();
}

void TFormDifferences::ExportToHtml() {
  const QString fileName =
      AskSaveFileName(QDir(DefaultDocumentFolder()).filePath(QStringLiteral("Differences.html")),
                      Tr("HTML file (*.html)|*.html|All files (*.*)|*.*"), QStringLiteral("html"));
  if (fileName.isEmpty()) return;
  // Remembered as soon as a file is chosen, even if the export stops further on.
  Options().lastDirectory = IncludeTrailingSlash(QFileInfo(fileName).absolutePath());
  const bool includeUnchanged = ConfirmYesNo(Tr("Include unchanged objects in the report?"));
  // The save dialog asked before overwriting; this checks the folder.
  if (!PrepareOutputFile(fileName)) return;
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before that
  // leaves an existing report as it was.
  QSaveFile file(fileName);
  // The steps run in this order and stop at the first failure; each of them leads to the same
  // error with the file's own reason. The report is only built once the file could be opened.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(m_differences.HtmlReport(windowTitle(), includeUnchanged).toUtf8()) < 0 || !file.commit())
    throw EKORFileError(Tr("Could not write the file \"%1\": %2").arg(fileName, file.errorString()));
  if (!ConfirmYesNo(Tr("Differences report generated. Do you want to view the generated report now?"))) return;
  // Lets pending events, such as repainting after the closed question, be handled before the
  // report is opened.
  QCoreApplication::processEvents();
  const QFileInfo info(fileName);
  ShellOpenFile(info.absolutePath(), info.fileName());
}

bool ShowDifferences(TKORDataDictionary& newModel, TKORDataDictionary& oldModel, const QString& oldLabel,
                     const QString& newLabel, QWidget* owner) {
  TFormDifferences form(newModel, oldModel, oldLabel, newLabel, owner);
  return form.exec() == QDialog::Accepted;
}

// Defined here, where the model class is complete: destroying or replacing an owned model needs
// its full type.
TKORComparedVersions::TKORComparedVersions() = default;
TKORComparedVersions::~TKORComparedVersions() = default;
TKORComparedVersions::TKORComparedVersions(TKORComparedVersions&&) noexcept = default;
TKORComparedVersions& TKORComparedVersions::operator=(TKORComparedVersions&&) noexcept = default;

// Returns both models loaded and ready but not yet compared; LoadComparedVersions adds the
// marking.
TKORComparedVersions LoadVersionsToCompare(TKORProject& project, const QString& oldNumber, const QString& newNumber,
                                           const QString& prefix) {
  TKORComparedVersions compared;
  compared.oldLabel = DiffVersionLabel(project.GetVersionLabel(oldNumber), oldNumber);
  compared.newLabel = DiffVersionLabel(project.GetVersionLabel(newNumber), newNumber);
  const TKOROldVersions& versions = project.Versions();
  compared.newModel = std::make_unique<TKORDataDictionary>();
  compared.oldModel = std::make_unique<TKORDataDictionary>();
  const auto load = [&](const QString& number, TKORDataDictionary& model) {
    project.LoadVersionDictionary(number, model);
    // A version of the data dictionary only was archived as generated, its
    // names final already.
    if (!versions.HasDiagrams(number)) return;
    // The prefix has to be in the model's settings before the options are adjusted and the names
    // prepared from them. Versions with diagrams on both sides get the same prefix, so it does not
    // show up as a difference between them.
    model.DDSETTINGS().StoreValue(QStringLiteral("GlobalPrefix"), prefix);
    model.AdjustGenerationOptions();
    model.PrepareCopyForGeneration(true);
  };
  // These references point at the models themselves and not at the pointers holding them. Each
  // callback fills only its own model.
  TKORDataDictionary& newModel = *compared.newModel;
  TKORDataDictionary& oldModel = *compared.oldModel;
  LoadVersionsSideBySide(newNumber, [&] { load(newNumber, newModel); }, oldNumber,
                         [&] { load(oldNumber, oldModel); });
  return compared;
}

TKORComparedVersions LoadComparedVersions(TKORProject& project, const QString& oldNumber, const QString& newNumber,
                                          const QString& prefix) {
  TKORComparedVersions compared = LoadVersionsToCompare(project, oldNumber, newNumber, prefix);
  // Both models must be fully loaded by now. The direction matters: the new model is marked
  // against the old one, and swapping them would turn additions into deletions.
  compared.newModel->MarkDifferences(*compared.oldModel);
  return compared;
}

void CompareVersions(TKORProject& project, const QString& oldNumber, const QString& newNumber, const QString& prefix,
                     QWidget* owner) {
  // Declared outside the inner block so that both models live until the dialog has closed.
  TKORComparedVersions compared;
  {
    // The progress window lasts as long as this block. It is gone before the modal dialog opens,
    // and also when loading throws.
    const std::unique_ptr<TFormProgress> progress = ShowProgressForm(Tr("Comparing versions. Please wait."));
    compared = LoadComparedVersions(project, oldNumber, newNumber, prefix);
  }
  ShowDifferences(*compared.newModel, *compared.oldModel, compared.oldLabel, compared.newLabel, owner);
}
