/*
 * Shows the model's messages in a dock window and offers a pop-up menu to clear them by kind, save
 * them or print them. The menu handlers act on the panel or call the form's own methods, while
 * viewing an object only emits a signal for the owner to answer. Saving and printing both read the
 * rows through RowTexts, so they give the same text in the same order.
 */
#include "frmMessageList.h"

#include "frmDialog.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zMessagesBox.h"
#include "zMessagesPanel.h"
#include "zOptions.h"
#include "frmPrintPreview.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

TFormMessageList::TFormMessageList(QWidget* parent) : QDockWidget(tr("Messages"), parent) {
  setObjectName(QStringLiteral("FormMessageList"));
  setAllowedAreas(Qt::BottomDockWidgetArea);
  m_panel = new TKORMessagesPanel(this);
  setWidget(m_panel);

  m_popup = new QMenu(this);
  m_popup->setObjectName(QStringLiteral("PopupMessagesList"));
  // Each action gets an object name besides its caption, so that it can be found by a name that
  // translation does not change.
  auto add = [this](const char* name, const QString& caption, auto work) {
    QAction* action = m_popup->addAction(caption);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, Guarded(this, work));
    return action;
  };
  add("popupClearAllMessages", tr("Clear all messages"), [this] { m_panel->Clear(); });
  add("popupClearErrors", tr("Clear errors"), [this] { m_panel->RemoveKind(MessageKind::Error); });
  add("popupClearwarnings", tr("Clear warnings"), [this] { m_panel->RemoveKind(MessageKind::Warning); });
  add("popupClearhints", tr("Clear hints"), [this] { m_panel->RemoveKind(MessageKind::Hint); });
  add("popupClearSearchResults", tr("Clear search results"), [this] { m_panel->RemoveKind(MessageKind::Found); });
  m_popup->addSeparator();
  add("popupViewObject", tr("View object"), [this] { Q_EMIT ViewObject(); });
  connect(m_panel, &TKORMessagesPanel::MessageDoubleClicked, this, [this] { Q_EMIT ViewObject(); });
  add("popupMesSaveToFile", tr("Save to file..."), [this] { AskAndSaveToFile(); });
  add("popupMesPrint1", tr("Print..."), [this] { PrintRows(); });

  TKORMessagesBox* list = m_panel->ListBox();
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list, &QWidget::customContextMenuRequested, this,
          Guarded(this, [this, list](const QPoint& pos) { m_popup->popup(list->viewport()->mapToGlobal(pos)); }));
}

void TFormMessageList::ModelMessage(MessageKind kind, const TKORNamedObject* object, const QString& text) {
  // The mark must come before the message is added; set afterwards, it would leave this message in
  // the previous batch.
  m_panel->MarkNextMessage();
  m_panel->AddMessage(kind, object, text);
  m_panel->ShowFirstNewMessage();
}

namespace {
QStringList RowTexts(const TKORMessagesPanel& panel) {
  QStringList rows;
  const QAbstractItemModel* model = panel.Messages();
  rows.reserve(model->rowCount());
  for (int row = 0; row < model->rowCount(); ++row) rows.append(model->index(row, 0).data().toString());
  return rows;
}
}  // namespace

void TFormMessageList::SaveToFile(const QString& fileName) const {
  QSaveFile file(fileName);
  QByteArray text;
  for (const QString& row : RowTexts(*m_panel)) {
    text += row.toUtf8();
    text += '\n';
  }
  // The tests run left to right and stop at the first failure. A QSaveFile destroyed without a
  // commit drops what it wrote, so the throw leaves an earlier file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    throw EKORFileError(tr("Unable to write the file \"%1\".").arg(fileName), file.errorString());
}

void TFormMessageList::AskAndSaveToFile() {
  const QString fileName =
      AskSaveFileName(GetLastDirectory(), tr("Text file (*.txt)|*.txt|All files (*.*)|*.*"), QStringLiteral("txt"));
  if (!fileName.isEmpty()) SaveToFile(fileName);
}

void TFormMessageList::Print(QPrinter& printer) const {
  QPainter painter;
  if (!painter.begin(&printer)) throw EKORError(tr("Unable to start printing."));
  // Measured for the printer, whose pixels are much smaller than the screen's.
  const QFontMetrics metrics(painter.font(), &printer);
  const int lineHeight = metrics.height();
  // One sixth of an inch at any resolution: 1200 dots per inch give 100 * 1200 / 600 = 200 pixels.
  const int margin = 100 * printer.resolution() / 600;
  const int pageBottom = printer.pageLayout().paintRectPixels(printer.resolution()).height() - margin;
  int y = margin;
  // A page takes the rows that fit and the next page goes on where it ended:
  // rows beyond the first page must not be lost.
  for (const QString& row : RowTexts(*m_panel)) {
    // The test y > margin lets a row taller than the page print at its top; without it such a row
    // would first leave a blank page.
    if (y + lineHeight > pageBottom && y > margin) {
      printer.newPage();
      y = margin;
    }
    painter.drawText(margin, y + metrics.ascent(), row);
    y += lineHeight;
  }
  painter.end();
}

void TFormMessageList::PrintRows() const {
  QPrinter printer(QPrinter::HighResolution);
  // Without a printer the rows go into a PDF file, as the diagram's do.
  if (!ChoosePdfFileWithoutPrinter(printer)) return;
  Print(printer);
}

void TFormMessageList::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  Q_EMIT Closed();
}
