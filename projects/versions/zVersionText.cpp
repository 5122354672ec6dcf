#include "zVersionText.h"

#include "zDataDictionary.h"
#include "zDiagrams.h"
#include "zElementCheck.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QIODevice>

#include <functional>
#include <memory>
#include <utility>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("VersionText", text); }

void WriteVersionParts(QString& out, const TKORVersionInfo* entry, const TKORSettingsList* settings,
                       const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams,
                       const std::function<void()>& between) {
  if (entry) out += entry->WriteXML();
  if (settings) settings->SaveStoredToXML(out, QStringLiteral("PROJECTSETTINGS"));
  if (dictionary) dictionary->SaveToXML(out, between);
  if (diagrams) diagrams->SaveToXML(out, between);
  XmlAppendBlockClose(out, u"VERSION");
}

}  // namespace

QString WriteVersionXML(const TKORVersionInfo* entry, const TKORSettingsList* settings,
                        const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams) {
  QString text;
  WriteVersionXML(text, entry, settings, dictionary, diagrams);
  return text;
}

void KeepTextPart(QString& text, qsizetype start, qsizetype length) {
  if (!text.isDetached()) {
    text = text.mid(start, length);
    return;
  }
  // Cutting the end and then the start moves neither: Qt keeps the room in front.
  text.truncate(start + length);
  text.remove(0, start);
}

void WriteVersionXML(QString& out, const TKORVersionInfo* entry, const TKORSettingsList* settings,
                     const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams) {
  XmlAppendBlockOpen(out, u"VERSION");
  WriteVersionParts(out, entry, settings, dictionary, diagrams, {});
}

void TKORVersionFileWriter::WriteBytes(const QByteArray& bytes) {
  Spill(true);
  if (m_ok) m_ok = WriteWhole(m_device, bytes);
}

void TKORVersionFileWriter::WriteVersion(const TKORVersionInfo* entry, const TKORSettingsList* settings,
                                         const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams) {
  Spill(true);
  XmlAppendBlockOpen(m_text, u"VERSION");
  m_text = XmlTrimmedView(m_text).toString();
  WriteVersionParts(m_text, entry, settings, dictionary, diagrams, [this] { Spill(false); });
  Spill(true);
}

void TKORVersionFileWriter::Spill(bool all) {
  // Large enough that the device is called seldom, small enough to stay in cache.
  constexpr qsizetype kPieceSize = 1 << 18;
  if (!m_ok || m_text.isEmpty() || (!all && m_text.size() < kPieceSize)) return;
  m_ok = WriteStoredText(m_device, m_text, m_bytes);
  m_text.resize(0);
}

namespace {

// ReadVersionXML once the dictionary's element is found: `others` is the
// version text without it, loadDictionary reads it into the dictionary.
void ReadVersionParts(TKORVersionInfo* entry, TKORSettingsList* settings, TKORDataDictionary* dictionary,
                      const QString& others, TKORDiagrams* diagrams, const std::function<void()>& loadDictionary) {
  // Everything is read aside first; the receivers change only once all of it
  // has been read and checked.
  TKORVersionInfo stagedEntry;
  if (entry) {
    qsizetype position = 0;
    stagedEntry.ReadXML(XmlReadElement(QStringLiteral("VERSIONINFO"), position, others));
  }
  TKORSettingsList stagedSettings;
  if (settings) {
    qsizetype position = 0;
    try {
      stagedSettings.LoadFromXML(XmlReadElement(QStringLiteral("PROJECTSETTINGS"), position, others));
    } catch (const EKORError& e) {
      throw EKORFormatError(Tr("Error reading the project settings: %1").arg(e.Message()));
    }
  }
  // The diagrams are read and checked before the model, which their symbols
  // show, and take their places after it.
  const auto readRest = [&] {
    if (dictionary) loadDictionary();
    if (entry) {
      entry->SetVersionNumber(stagedEntry.VersionNumber());
      entry->SetVersionLabel(stagedEntry.VersionLabel());
      entry->SetVersionDate(stagedEntry.VersionDate());
      entry->SetComments(stagedEntry.Comments());
      entry->SetVersionType(stagedEntry.VersionType());
    }
    if (settings) settings->AddValues(stagedSettings);
  };
  if (diagrams)
    diagrams->LoadFromXML(others, readRest);
  else
    readRest();
}

// A model must name its target: without one it would silently change to the default.
template <class View>
void CheckDictionaryTarget(View dictionaryText) {
  qsizetype position = 0;
  XmlReadElementView(QStringLiteral("DBID"), position, dictionaryText);
  if (position == 0)
    throw EKORFormatError(Tr("The data dictionary names no target DBMS (the element \"DBID\" is missing)."));
}

}  // namespace

void ReadVersionXML(TKORVersionInfo* entry, TKORSettingsList* settings, TKORDataDictionary* dictionary,
                    QString text, TKORDiagrams* diagrams) {
  TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags());
  const TKORElementTags tags = CheckElementText(text, Tr("The project version"), {u"DATADICT"}, &places).front();

  // The dictionary is nearly all of a version: its element is found once, by
  // the check, and the other parts are read from the (small) text around it.
  qsizetype dictionaryPosition = 0;
  const QStringView dictionaryView =
      CheckedElementView(QStringLiteral("DATADICT"), text, tags, dictionaryPosition, nullptr);
  const bool hasDictionary = dictionaryPosition > 0;
  const QString others = hasDictionary ? QString(QStringView(text).left(text.indexOf(QLatin1StringView("<DATADICT>"))) %
                                                     QStringView(text).mid(dictionaryPosition - 1))
                                       : text;
  ReadVersionParts(entry, settings, dictionary, others, diagrams, [&] {
    CheckDictionaryTarget(hasDictionary ? dictionaryView : QStringView(text));
    const qsizetype dictionaryStart = hasDictionary ? dictionaryView.data() - text.constData() : 0;
    if (hasDictionary) KeepTextPart(text, dictionaryStart, dictionaryView.size());
    // The check noted the objects' tags: they are not looked for again.
    if (hasDictionary && tags.places)
      dictionary->LoadFromXML(text, tags.places, tags.placesFrom + dictionaryStart);
    else
      dictionary->LoadFromXML(text);
  });
}

namespace {

// The model of a version as the file stores it, read into the dictionary from
// the bytes as they go, from the place its check found: the DATADICT element,
// or the whole text without one.
void LoadStoredDictionary(TKORDataDictionary* dictionary, const TKORCheckedVersion& version) {
  const bool hasDictionary = version.dictionaryPosition > 0;
  CheckDictionaryTarget(hasDictionary ? version.dictionary : version.text);
  // Objects a check passed over are checked only by the read from its places.
  if (version.places && version.places->PassedOver() > 0 && !hasDictionary)
    throw EKORFormatError(Tr("The data dictionary could not be checked."));
  // Without a DATADICT element the whole text is the model's (an older
  // file's version), read from the bytes all the same.
  if (!hasDictionary) {
    TXmlModelText model(version.text);
    dictionary->LoadFromXML(model, nullptr, 0);
    return;
  }
  const qsizetype dictionaryStart = version.dictionary.data() - version.text.data();
  TXmlModelText model(version.dictionary);
  if (version.places)
    dictionary->LoadFromXML(model, version.places, version.placesFrom + dictionaryStart);
  else
    dictionary->LoadFromXML(model, nullptr, 0);
}

// The version's parts beside its model, decoded into one text: the text
// around the DATADICT element (all of it without one), or for the older
// layout the parts the conversion gave.
QString OtherParts(const TKORStoredVersion& version, bool wanted) {
  if (version.olderLayout) return version.currentParts;
  const TKORCheckedVersion& checked = version.checked;
  // Only the dictionary is read from the bytes as it goes. The rest holds the
  // diagrams' symbols, many megabytes for a large model on a diagram: its two
  // parts are decoded straight into one text.
  QString others;
  if (checked.dictionaryPosition > 0) {
    const QByteArrayView before = checked.text.first(checked.text.indexOf(QByteArrayView("<DATADICT>")));
    const QByteArrayView after = checked.text.sliced(checked.dictionaryPosition - 1);
    others.resize(before.size() + after.size());
    char16_t* out = reinterpret_cast<char16_t*>(others.data());
    DecodeWindows1252Into(before, out);
    DecodeWindows1252Into(after, out + before.size());
  } else if (wanted) {
    others = DecodeWindows1252(checked.text);
  }
  return others;
}

}  // namespace

void ReadStoredVersion(TKORSettingsList* settings, TKORDataDictionary* dictionary, const TKORStoredVersion& version,
                       TKORDiagrams* diagrams) {
  ReadVersionParts(nullptr, settings, dictionary, OtherParts(version, settings || diagrams), diagrams, [&] {
    // The older layout is read with the dictionary told so, and only then.
    const bool oldFileFormat = dictionary->OldFileFormat();
    dictionary->SetOldFileFormat(oldFileFormat || version.olderLayout);
    try {
      LoadStoredDictionary(dictionary, version.checked);
    } catch (...) {
      dictionary->SetOldFileFormat(oldFileFormat);
      throw;
    }
    dictionary->SetOldFileFormat(oldFileFormat);
    if (version.olderLayout) dictionary->UpgradeNameTemplates();
  });
}

void ReadVersionDictionary(QByteArrayView storedText, TKORDataDictionary& dictionary) {
  const QString what = Tr("The project version");
  {
    // The objects' contents are passed over by the check and checked by the
    // read from the places it noted.
    TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags() +
                             QStringList{QStringLiteral("VERSION"), QStringLiteral("DATADICT")});
    const TKORCheckedVersion version = CheckVersionText(storedText, what, places, true);
    if (places.PassedOver() == 0 || version.dictionaryWhole) {
      try {
        ReadStoredVersion(nullptr, &dictionary, {version, false, {}}, nullptr);
        return;
      } catch (const EKORError&) {
        // Without objects passed over the check was whole: the error stands.
        if (places.PassedOver() == 0) throw;
      }
    }
  }
  TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags());
  ReadStoredVersion(nullptr, &dictionary, {CheckVersionText(storedText, what, places, false), false, {}}, nullptr);
}

void ReadFileVersions(const TKORProjectParts& parts, const TKORStoredVersion& current, TKORStagedStore& archived,
                      const TKORVersionFrame& frame) {
  frame(current.checked.text.size() + current.currentParts.size(),
        [&] { ReadStoredVersion(&parts.settings, &parts.dictionary, current, &parts.diagrams); });
  parts.versions.TakeStore(archived);
  parts.versions.LoadList();
}
