#include "zFileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>

namespace {

class TFileTypesByName : public QFileIconProvider {
public:
  QIcon icon(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::icon(info);
    const QMimeType type = Type(info);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    return icon.isNull() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : icon;
  }

  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::type(info);
    const QMimeType type = Type(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
  }

private:
  QMimeType Type(const QFileInfo& info) const { return m_types.mimeTypeForFile(info, QMimeDatabase::MatchExtension); }

  QMimeDatabase m_types;
};

// Keeps the provider as long as the dialog: a child made after the dialog's
// own model goes after it.
class TFileTypesHolder : public QObject {
public:
  explicit TFileTypesHolder(QObject* owner) : QObject(owner) {}
  TFileTypesByName provider;
};

}  // namespace

void TypeFilesByName(QFileDialog& dialog) {
  auto* holder = new TFileTypesHolder(&dialog);
  dialog.setIconProvider(&holder->provider);
}
