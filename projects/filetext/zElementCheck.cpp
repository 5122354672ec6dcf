#include "zElementCheck.h"

#include "zEncoding.h"
#include "zEndTagSearch.h"
#include "zExceptions.h"
#include "zXml.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ElementCheck", text); }

// The code of the character at i, of a text or of its stored bytes: the marks
// and names compared below are ASCII, the same in both.
char16_t UnitAt(QStringView text, qsizetype i) { return text.utf16()[i]; }
char16_t UnitAt(QByteArrayView text, qsizetype i) { return static_cast<unsigned char>(text[i]); }

QString TextOf(QStringView text) { return text.toString(); }
QString TextOf(QByteArrayView text) { return DecodeWindows1252(text); }

bool SameTag(QStringView a, QStringView b) { return XmlSameTag(a, b); }
// Decoding gives every byte a character of its own, so equal bytes are equal
// texts and back.
bool SameTag(QByteArrayView a, QByteArrayView b) {
  // A few bytes each, millions of times: compared in place, as XmlSameTag does.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}
bool SameTag(QByteArrayView a, QStringView b) {
  // Names asked for are ASCII: a byte beyond it is never one of theirs.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (UnitAt(a, i) >= 0x80 || UnitAt(a, i) != b.utf16()[i]) return false;
  return true;
}

// Calls visit(lt, gt, nameHasLt) for every tag of the text in order: from a
// "<" to the first ">" after it (nameHasLt: another "<" lies between); a ">"
// outside a tag is text. Visit returns -1, or the offset of a "<" after the
// tag to go on from, passing over the text between. Returns the offset of a
// "<" whose tag the text ends in, else -1.
template <class View, class Visit>
qsizetype ForEachTag(View text, Visit visit) {
  qsizetype lt = -1;
  bool nameHasLt = false;
  qsizetype from = 0;
  qsizetype resume = -1;
  while (true) {
    XmlForEachMark(text.sliced(from), [&](qsizetype at) {
      at += from;
      if (UnitAt(text, at) == u'<') {
        if (lt < 0)
          lt = at;
        else
          nameHasLt = true;
      } else if (lt >= 0) {
        resume = visit(lt, at, nameHasLt);
        lt = -1;
        nameHasLt = false;
        return resume < 0;
      }
      return true;
    });
    if (resume < 0) return lt;
    from = resume;
    resume = -1;
  }
}

// CheckElementText; with passOver (stored bytes only, with places) inside the
// first element of the last name the contents of the elements that places
// notes are passed over (see CheckProjectFileText).
template <class View>
std::vector<TKORElementTags> CheckTags(View text, const QString& what, std::initializer_list<QStringView> names,
                                       TXmlElementPlaces* places, bool passOver = false) {
  auto damaged = [&what](const QString& reason) {
    return EKORFormatError(Tr("%1 is damaged: %2.").arg(what, reason));
  };
  // As text: the messages take it beside file text in one arg(), so that a
  // "%1" in a tag name is never read as a placeholder.
  auto lineAt = [&text](qsizetype offset) {
    return QString::number(std::count(text.begin(), text.begin() + offset, '\n') + 1);
  };
  struct TOpen {
    View name;
    qsizetype offset;
  };
  std::vector<TOpen> open;
  open.reserve(64);
  std::vector<TKORElementTags> found(names.size());
  qsizetype lastDeclaration = -1;
  // The depth of the open element whose contents are passed over in, 0 for none.
  std::size_t passOverDepth = 0;
  // Where the text after the last tag starts.
  qsizetype textFrom = 0;
  // The end tags of the contents passed over, searched for ahead.
  std::optional<TEndTagSearch> endTags;
  const auto tooLong = [&](qsizetype at) {
    return damaged(Tr("the text on line %1 is longer than %2 MB, more than any value of a project may be")
                       .arg(lineAt(at))
                       .arg(kMaxProjectTextRun >> 20));
  };
  const qsizetype cut = ForEachTag(text, [&](qsizetype lt, qsizetype gt, bool nameHasLt) -> qsizetype {
    // A value is the text between two tags: one beyond the limit is refused
    // here, before anything is decoded or copied.
    if (lt - textFrom > kMaxProjectTextRun || gt - lt > kMaxProjectTextRun) throw tooLong(textFrom);
    textFrom = gt + 1;
    const View tag = text.sliced(lt + 1, gt - lt - 1);
    if (!tag.isEmpty() && (UnitAt(tag, 0) == u'?' || UnitAt(tag, 0) == u'!')) {
      lastDeclaration = lt;
      return -1;
    }
    if (tag.isEmpty() || nameHasLt || (tag.size() == 1 && UnitAt(tag, 0) == u'/')) throw damaged(Tr("there is a broken tag on line %1").arg(lineAt(lt)));
    const bool noted = places && places->Note(tag, lt);
    if (UnitAt(tag, 0) != u'/') {
      for (std::size_t i = 0; i < names.size(); ++i)
        if (found[i].start < 0 && SameTag(tag, names.begin()[i])) found[i].start = lt;
      open.push_back({tag, lt});
      if constexpr (std::is_same_v<View, QByteArrayView>) {
        if (passOver && passOverDepth == 0 && lt == found.back().start) passOverDepth = open.size();
        if (passOverDepth > 0 && open.size() > passOverDepth && noted) {
          if (!endTags) endTags.emplace(text);
          const qsizetype end = endTags->Find(gt + 1, tag);
          if (end < 0) throw damaged(Tr("the element \"%1\" is not closed").arg(TextOf(tag)));
          places->NotePassedOver();
          // An object larger than any value may be is walked instead, so that
          // a value too long within it is found before the object is read.
          if (end - gt - 1 > kMaxProjectTextRun) return -1;
          textFrom = end;
          return end;
        }
      }
      return -1;
    }
    const View closing = tag.sliced(1);
    if (open.empty())
      throw damaged(Tr("the end tag \"</%1>\" on line %2 has no start tag").arg(TextOf(closing), lineAt(lt)));
    if (!SameTag(open.back().name, closing))
      throw damaged(Tr("the element \"%1\" that starts on line %2 is not closed before \"</%3>\" on line %4")
                        .arg(TextOf(open.back().name), lineAt(open.back().offset), TextOf(closing),
                             lineAt(lt)));
    for (std::size_t i = 0; i < names.size(); ++i) {
      TKORElementTags& tags = found[i];
      if (tags.start >= 0 && tags.firstEnd < 0 && SameTag(closing, names.begin()[i])) tags.firstEnd = lt;
      if (open.back().offset == tags.start) tags.end = lt;
    }
    if (open.size() == passOverDepth) passOverDepth = std::numeric_limits<std::size_t>::max();
    open.pop_back();
    return -1;
  });
  if (cut >= 0) throw damaged(Tr("the text ends inside a tag on line %1, so it has been cut off").arg(lineAt(cut)));
  if (text.size() - textFrom > kMaxProjectTextRun) throw tooLong(textFrom);
  if (!open.empty())
    throw damaged(Tr("the element \"%1\" that starts on line %2 is not closed; the text ends before it does")
                      .arg(TextOf(open.back().name), lineAt(open.back().offset)));
  for (TKORElementTags& tags : found) {
    tags.lastDeclaration = lastDeclaration;
    tags.places = places;
  }
  return found;
}

}  // namespace

std::vector<TKORElementTags> CheckElementText(QStringView text, const QString& what,
                                              std::initializer_list<QStringView> names,
                                              TXmlElementPlaces* places) {
  return CheckTags(text, what, names, places);
}

std::vector<TKORElementTags> CheckElementText(QByteArrayView storedText, const QString& what,
                                              std::initializer_list<QStringView> names,
                                              TXmlElementPlaces* places) {
  return CheckTags(storedText, what, names, places);
}


std::vector<TKORElementTags> CheckElementTextPassingOver(QByteArrayView storedText, const QString& what,
                                                         std::initializer_list<QStringView> names,
                                                         TXmlElementPlaces& places) {
  return CheckTags(storedText, what, names, &places, true);
}

std::vector<TKORElementTags> CheckProjectFileText(QByteArrayView storedText, const QString& what,
                                                  TXmlElementPlaces& places) {
  return CheckElementTextPassingOver(storedText, what, {u"VERSION", u"DATADICT"}, places);
}

void CheckElementText(const QString& text, const QString& what) { CheckElementText(text, what, {}); }

TKORProjectFileParts CheckProjectFileParts(QByteArrayView storedText, const QString& what, TXmlElementPlaces& places,
                                           bool passOver) {
  const std::vector<TKORElementTags> tags = passOver
                                                ? CheckProjectFileText(storedText, what, places)
                                                : CheckElementText(storedText, what, {u"VERSION", u"DATADICT"}, &places);
  if (!storedText.contains("<quintor>"))
    throw EKORFormatError(Tr("%1 is damaged: %2.").arg(what, Tr("it has no \"quintor\" element")));
  TKORProjectFileParts parts;
  qsizetype position = 0;
  const QByteArrayView version = CheckedElementView(QStringLiteral("VERSION"), storedText, tags[0], position, &parts.currentWhole);
  if (position == 0) throw EKORFormatError(Tr("%1 is damaged: %2.").arg(what, Tr("it holds no project version")));
  parts.current = CheckedVersion(version, ShiftedTags(tags[1], version.data() - storedText.data(), version.size()));
  parts.archived = storedText.sliced(position - 1);
  return parts;
}

TKORCheckedVersion CheckedVersion(QByteArrayView text, const TKORElementTags& dictionaryTags) {
  TKORCheckedVersion version;
  version.text = text;
  version.dictionary = CheckedElementView(QStringLiteral("DATADICT"), text, dictionaryTags, version.dictionaryPosition,
                                          &version.dictionaryWhole);
  version.places = dictionaryTags.places;
  version.placesFrom = dictionaryTags.placesFrom;
  return version;
}

TKORCheckedVersion CheckVersionText(QByteArrayView storedText, const QString& what, TXmlElementPlaces& places,
                                    bool passOver) {
  return CheckedVersion(storedText, passOver ? CheckElementTextPassingOver(storedText, what, {u"DATADICT"}, places).front()
                                             : CheckElementText(storedText, what, {u"DATADICT"}, &places).front());
}

TKORElementTags ShiftedTags(const TKORElementTags& tags, qsizetype from, qsizetype length) {
  if (tags.start < from || tags.end < 0 || tags.end >= from + length) return {};
  return {tags.start - from, tags.firstEnd - from, tags.end - from, tags.lastDeclaration - from,
          tags.places,   tags.placesFrom + from};
}

namespace {

QString OpeningTag(const QString& name, QStringView) { return u'<' % name % u'>'; }
QByteArray OpeningTag(const QString& name, QByteArrayView) { return '<' + name.toLatin1() + '>'; }

template <class View>
View CheckedElement(const QString& name, View text, const TKORElementTags& tags, qsizetype& position, bool* whole) {
  const auto opening = OpeningTag(name, text);
  const qsizetype open = text.indexOf(opening);
  View value;
  // Without a declaration after the start tag every "<" begins a tag, so the
  // first end tag after it is the one the check met; a declaration could hold
  // such a tag in its text, and the text is searched then.
  if (open >= 0 && open == tags.start && tags.firstEnd >= 0 && tags.lastDeclaration < tags.start) {
    const qsizetype valueStart = open + opening.size();
    position = tags.firstEnd + opening.size() + 2;
    value = XmlCleanedValue(text.sliced(valueStart, tags.firstEnd - valueStart));
  } else {
    position = 0;
    value = XmlReadElementView(name, position, text);
  }
  if (whole) *whole = position > 0 && open == tags.start && position - opening.size() - 2 == tags.end;
  return value;
}

}  // namespace

QStringView CheckedElementView(const QString& name, QStringView text, const TKORElementTags& tags, qsizetype& position,
                               bool* whole) {
  return CheckedElement(name, text, tags, position, whole);
}

QByteArrayView CheckedElementView(const QString& name, QByteArrayView storedText, const TKORElementTags& tags,
                                  qsizetype& position, bool* whole) {
  return CheckedElement(name, storedText, tags, position, whole);
}
