#pragma once

#include "zNamedObject.h"

#include <QAbstractListModel>
#include <QList>
#include <QMultiHash>
#include <QWidget>

#include <array>
#include <vector>

class TKORMessagesBox;
class TKORModelRoot;

// One step from a dictionary down to a model object: its type and ID.
struct TKORObjectStep {
  TKORObjectType type = KORObjectType::None;
  int id = 0;
  bool operator==(const TKORObjectStep& other) const = default;
};

// Where a model object stood when a message was made about it: its dictionary
// (an identity only, never followed as a pointer) and the types and IDs from
// the top-level object down to it. A message keeps this and not the object, so
// an object freed since, by whatever path, is simply not found again.
struct TKORObjectLink {
  // A column constraint, the deepest object a message is about, is three
  // steps down; the steps are kept inline, as a model check links thousands
  // of messages.
  static constexpr int MaxDepth = 4;
  quintptr root = 0;
  std::array<TKORObjectStep, MaxDepth> path{};
  int depth = 0;
  bool IsEmpty() const { return depth == 0; }
  bool operator==(const TKORObjectLink& other) const = default;
};
size_t qHash(const TKORObjectStep& step, size_t seed = 0);
size_t qHash(const TKORObjectLink& link, size_t seed = 0);

// The link of a live object; empty for none.
TKORObjectLink LinkToObject(const TKORNamedObject* object);
// The object the link leads to in `root`, a dictionary the caller knows is
// alive: none when the link is empty, belongs to another dictionary, or any
// object on its path is gone or changed its type.
TKORNamedObject* ResolveObjectLink(TKORModelRoot* root, const TKORObjectLink& link);

// The text of a message row: the kind in brackets, then with an object its full
// name set off by spaces, then ": " and the text.
QString MessageRowText(MessageKind kind, const QString& objectName, const QString& text);

struct TKORMessage {
  TKORObjectLink Obj;
  MessageKind Kind = MessageKind::Info;
  QString Text;
};

// The messages and their row texts, one row per message, always in step. Keeps
// an index from object link to rows, so forgetting an object does not walk
// every message.
class TKORMessagesModel : public QAbstractListModel {
  Q_OBJECT

public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  int Count() const { return static_cast<int>(m_rows.size()); }
  const TKORMessage& Message(int row) const { return m_rows.at(static_cast<size_t>(row)).message; }
  // Appends a message about `object` (none for a message without one); an
  // object owned by an attribute package is not linked and not named. Returns
  // the new row.
  int AddMessage(MessageKind kind, const TKORNamedObject* object, const QString& text);
  // Clears the object link of every message about the object; the rows keep
  // their text.
  void ForgetObject(const TKORNamedObject* object);
  // The same for every object of a dictionary that is going away.
  void ForgetDictionary(const TKORModelRoot* root);
  // Deletes every message of the kind with its row, in one pass.
  void RemoveKind(MessageKind kind);
  void Clear();

private:
  struct TRow {
    TKORMessage message;
    QString rowText;
  };
  void RebuildIndex();

  std::vector<TRow> m_rows;
  QMultiHash<TKORObjectLink, int> m_rowsByLink;
};

// The list of model messages the messages window shows. The owner marks
// before adding a batch and calls ShowFirstNewMessage after it; a double-click
// on a row fires MessageDoubleClicked, and MessageObject finds the row's
// object in the dictionary the owner holds, if it is still there.
class TKORMessagesPanel : public QWidget {
  Q_OBJECT

public:
  explicit TKORMessagesPanel(QWidget* parent = nullptr);

  TKORMessagesBox* ListBox() const { return m_listBox; }
  TKORMessagesModel* Messages() const { return m_model; }
  int Count() const { return m_model->Count(); }
  const TKORMessage& Message(int row) const { return m_model->Message(row); }
  int FirstNewIndex() const { return m_firstNewIndex; }

  // Appends the message and its row, notes the first row after a mark, fires
  // Added; returns the row.
  int AddMessage(MessageKind kind, const TKORNamedObject* object, const QString& text);
  void ForgetObject(const TKORNamedObject* object) { m_model->ForgetObject(object); }
  void ForgetDictionary(const TKORModelRoot* root) { m_model->ForgetDictionary(root); }
  void RemoveKind(MessageKind kind) { m_model->RemoveKind(kind); }
  void Clear() { m_model->Clear(); }
  // The next added message starts a new batch.
  void MarkNextMessage();
  // Selects the first message of the batch and scrolls it to the top; nothing
  // when that row does not exist. Many calls in a row select and scroll once,
  // when the event loop next runs (GetItemIndex answers the row at once).
  void ShowFirstNewMessage();
  // The selected row; -1 when none.
  int GetItemIndex() const;
  // The object of the row's message in `root`; none when it has none or the
  // object is gone.
  TKORNamedObject* MessageObject(int row, TKORModelRoot* root) const;

Q_SIGNALS:
  void Added();
  void MessageDoubleClicked(int row);

private:
  TKORMessagesModel* m_model;
  TKORMessagesBox* m_listBox;
  bool m_mark = false;
  int m_firstNewIndex = 0;
  // Selects and scrolls to the row ShowFirstNewMessage chose, if any.
  void ApplyPendingRow() const;

  // The row to select once the batch is done; -1 for none.
  mutable int m_pendingRow = -1;
  mutable bool m_scrollPending = false;
};
