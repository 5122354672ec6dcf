/*
 * Implements the functions a report script can call by name, and the folder-bound file access
 * behind some of them. A static table pairs a name with parameter types, the least number of
 * arguments, a result type and a lambda that reads c.args or c.refs and leaves its answer in
 * c.result; FindScriptBuiltins looks that table up by lower-case name. Bad input ends in a
 * TScriptRuntimeError, while string growth is reported to c.run. A file name from a script must
 * pass TScriptFiles::Resolve before the disk is touched, and text writes and new folders must then
 * be charged through Writing or Creating before they happen, since those look at what exists at
 * that moment.
 */
#include "zScriptLibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringMatcher>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {

// The context string is part of the key under which Qt finds a translation, so changing it
// detaches the translations made for these messages.
QString Tr(const char* text) { return QCoreApplication::translate("ScriptLibrary", text); }

using P = TScriptParam;
using B = TScriptBaseType;
using TCall = TScriptBuiltinCall;

// Being noreturn, it lets callers go on after a failed check without a return value of their own,
// as Files and CheckedInteger do.
[[noreturn]] void Fail(const QString& message) { throw TScriptRuntimeError(message); }

// The length is checked before the move, so the check comes before c.result takes the text over.
QString& Result(TCall& c, QString text) {
  c.run.CheckLength(text.size());
  c.result.s = std::move(text);
  return c.result.s;
}

// ---- Strings --------------------------------------------------------------------------

// Delphi's Trim: characters up to the blank are white space.
bool IsTrimmed(QChar c) { return c.unicode() <= 32; }

QString TrimLeft(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && IsTrimmed(text.at(i))) ++i;
  // In a text of blanks alone i ends at the size, and mid then gives an empty string.
  return text.mid(i);
}
QString TrimRight(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && IsTrimmed(text.at(n - 1))) --n;
  return text.left(n);
}

// Copy(s, index, count) with Delphi's forgiving bounds: an index before the
// first character starts at it, a count beyond the end stops there.
QString CopyOf(const QString& text, qint64 index, qint64 count) {
  // The count is not shortened when the index is moved up: CopyOf("abc", -1, 2) gives "ab".
  if (index < 1) index = 1;
  if (count <= 0 || index > text.size()) return QString();
  // For "abcde" and index 4 this is 5 - 3 = 2, so a count of 10 copies "de". The smaller of the
  // two also tames the huge count that Copy passes when the script leaves it out.
  const qint64 available = text.size() - (index - 1);
  return text.mid(static_cast<qsizetype>(index - 1), static_cast<qsizetype>(std::min(count, available)));
}

// Positions count from 1 and 0 means not found, which falls out of the + 1 on indexOf's -1. An
// empty sub is answered with 0 here because indexOf would report it as found.
qint64 PosOf(const QString& sub, const QString& text, qint64 from) {
  if (sub.isEmpty() || from < 1 || from > text.size()) return 0;
  return text.indexOf(sub, static_cast<qsizetype>(from - 1)) + 1;
}

// A decimal integer as Delphi's StrToInt reads it: blanks before it, a sign,
// digits (or "$" and hexadecimal digits), nothing after.
bool ParseInteger(const QString& text, qint64& value) {
  // Only the blank is skipped; a tab before the digits makes the digit loop refuse the text.
  qsizetype i = 0;
  while (i < text.size() && text.at(i) == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) negative = text.at(i++) == u'-';
  // The "$" is looked for after the sign, so "-$1F" reads as -31.
  const int base = (i < text.size() && text.at(i) == u'$') ? 16 : 10;
  if (base == 16) ++i;
  // A sign or a "$" with nothing behind it is no number.
  if (i >= text.size()) return false;
  quint64 magnitude = 0;
  // The negative side reaches one further than the positive one: a magnitude of 2^63 is allowed
  // only with a minus sign.
  const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
  for (; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return false;
    // Tests for overflow before multiplying. With the positive limit 9223372036854775807 and
    // magnitude 922337203685477580, the digit 7 gives a quotient of 922337203685477580 and passes,
    // while the digit 8 gives 922337203685477579 and is refused.
    if (magnitude > (limit - static_cast<quint64>(digit)) / static_cast<quint64>(base)) return false;
    magnitude = magnitude * static_cast<quint64>(base) + static_cast<quint64>(digit);
  }
  // Negating as unsigned makes the lowest integer reachable, since its magnitude does not fit a
  // qint64. On every refusal above, value is left as it was.
  value = negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
  return true;
}

bool ParseFloat(const QString& text, double& value) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  value = trimmed.toDouble(&ok);
  return ok && !trimmed.isEmpty() && std::isfinite(value);
}

// Every occurrence of `before` (not empty) in the text replaced by `after`,
// in one pass: the time grows with the text, whatever the number of hits.
// Refuses a result beyond the run's string limit before building it.
QString ReplaceAll(TCall& c, const QString& text, const QString& before, const QString& after) {
  // The matcher prepares its search table once and serves both passes, the counting one and the
  // building one.
  const QStringMatcher matcher(before);
  qint64 hits = 0;
  // The search goes on behind the hit, so hits do not overlap: "aa" occurs once in "aaa". The
  // building loop below must step the same way or the computed length would not fit the result.
  for (qsizetype at = matcher.indexIn(text); at >= 0; at = matcher.indexIn(text, at + before.size())) ++hits;
  if (hits == 0) return text;
  // Ten characters with three hits of one character replaced by four give 10 + 3 * 3 = 19. The
  // difference is negative when the replacement is shorter, hence the signed arithmetic.
  const qint64 length = text.size() + hits * (static_cast<qint64>(after.size()) - before.size());
  c.run.CheckLength(length);
  // A QString holds two bytes per UTF-16 unit, so the room asked for is twice the length.
  c.run.CheckRoom(2 * length);
  QString out;
  out.reserve(static_cast<qsizetype>(length));
  qsizetype from = 0;
  for (qsizetype at = matcher.indexIn(text); at >= 0; at = matcher.indexIn(text, at + before.size())) {
    // Copies the untouched text between the previous hit and this one; the part after the last hit
    // follows behind the loop.
    out.append(QStringView(text).mid(from, at - from));
    out.append(after);
    from = at + before.size();
  }
  out.append(QStringView(text).mid(from));
  return out;
}

QString NotAnInteger(const QString& text) { return Tr("'%1' is not a valid integer value").arg(text); }

// The control characters HTML text may not hold (all below blank but tab,
// line feed and carriage return) are left out: no reference may stand for
// them either.
QString HtmlEncode(const QString& text) {
  QString out;
  // An eighth more than the input leaves space for some references; the string still grows by
  // itself if there are more.
  out.reserve(text.size() + text.size() / 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&': out += QLatin1String("&amp;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      case u'"': out += QLatin1String("&quot;"); break;
      case u'\'': out += QLatin1String("&#39;"); break;
      case u'\t':
      case u'\n':
      case u'\r': out += c; break;
      default:
        // Surrogate halves lie above 0x20 and pass one by one, so characters outside the basic
        // plane stay whole.
        if (c.unicode() >= 0x20) out += c;
    }
  }
  return out;
}

// The lower bound, -2^63, is itself an integer of 64 bits and is let in; the upper one, 2^63, is
// not and is kept out. The condition is written as a negation so that NaN, which fails every
// comparison, is refused before the cast, where it would be undefined.
qint64 CheckedInteger(double value) {
  // Beyond this a double has no integer of 64 bits.
  if (!(value >= -9.2233720368547758e18 && value < 9.2233720368547758e18))
    Fail(Tr("The number %1 is outside the range of an Integer.").arg(ScriptFloatText(value)));
  return static_cast<qint64>(value);
}

// Turns the silent results of the math library into script errors: the square root of -1 (NaN),
// the logarithm of 0 (minus infinity) or an overflowing Exp.
double CheckedFloat(double value) {
  if (!std::isfinite(value)) Fail(Tr("Invalid floating point operation."));
  return value;
}

// ---- Dates ------------------------------------------------------------------------------

// Dates are days since 1899-12-30, the time of day the fraction.
const QDate kDateZero(1899, 12, 30);
constexpr double kFirstDay = -693593;  // 0001-01-01
constexpr double kLastDay = 2958466;   // the day after 9999-12-31

// The day is the floor, not the truncation, so the fraction is never negative: -1.25 becomes day
// -2 and 0.75 of a day, or 64800000 ms. FromDateTime adds the parts up the same way. NaN fails the
// range test as well.
QDateTime ToDateTime(double value) {
  if (!(value >= kFirstDay && value < kLastDay)) Fail(Tr("The date %1 is out of range.").arg(ScriptFloatText(value)));
  const double day = std::floor(value);
  const qint64 ms = std::llround((value - day) * 86400000.0);
  QDateTime result(kDateZero.addDays(static_cast<qint64>(day)), QTime(0, 0));
  // A fraction just below 1 can round up to 86400000 ms; it is held at the last millisecond so
  // that the date does not slip to the next day.
  return result.addMSecs(std::min<qint64>(ms, 86399999));
}

// 1900-01-01 at 18:00 gives 2 + 0.75 = 2.75.
double FromDateTime(const QDateTime& value) {
  const double days = static_cast<double>(kDateZero.daysTo(value.date()));
  return days + value.time().msecsSinceStartOfDay() / 86400000.0;
}

// Names are English whatever the locale. The short forms are the first three letters, so a change
// here changes both "mmm" and "mmmm".
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek counts from Monday as 1.
const char* const kLongDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// The width is a minimum: a longer number keeps all its digits.
QString Pad(qint64 value, int width) { return QString::number(value).rightJustified(width, u'0'); }

// Delphi-style date format: y, m, d, h, n, s, z runs, quoted text kept.
QString FormatDateTime(const QString& format, double value) {
  // The value is converted before the format is looked at, so a date out of range fails even with
  // a format that holds only quoted text.
  const QDateTime when = ToDateTime(value);
  const QDate date = when.date();
  const QTime time = when.time();
  QString out;
  qsizetype i = 0;
  while (i < format.size()) {
    const QChar c = format.at(i);
    if (c == u'\'' || c == u'"') {
      const qsizetype close = format.indexOf(c, i + 1);
      // A quote that is not closed takes the rest of the format as its text.
      const qsizetype stop = close < 0 ? format.size() : close;
      out += format.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    const QChar lower = c.toLower();
    // Runs ignore case, so "M" and "m" both mean the month; minutes have only the letter n.
    qsizetype run = 1;
    while (i + run < format.size() && format.at(i + run).toLower() == lower) ++run;
    switch (lower.unicode()) {
      // One or two letters give the last two digits of the year, three or more give all four: 2024
      // reads "24" or "2024".
      case u'y': out += run <= 2 ? Pad(date.year() % 100, 2) : Pad(date.year(), 4); break;
      case u'm':
        if (run >= 4)
          out += QLatin1String(kLongMonths[date.month() - 1]);
        else if (run == 3)
          out += QLatin1String(kLongMonths[date.month() - 1]).left(3);
        else
          out += Pad(date.month(), static_cast<int>(run));
        break;
      case u'd':
        if (run >= 4)
          out += QLatin1String(kLongDays[date.dayOfWeek() - 1]);
        else if (run == 3)
          out += QLatin1String(kLongDays[date.dayOfWeek() - 1]).left(3);
        else
          out += Pad(date.day(), static_cast<int>(run));
        break;
      // Hours are on the 24-hour clock; no letter of the format switches to another.
      case u'h': out += Pad(time.hour(), run >= 2 ? 2 : 1); break;
      case u'n': out += Pad(time.minute(), run >= 2 ? 2 : 1); break;
      case u's': out += Pad(time.second(), run >= 2 ? 2 : 1); break;
      case u'z': out += Pad(time.msec(), run >= 3 ? 3 : 1); break;
      // A run that is no field is copied from the format itself, not from the lowered character,
      // and so keeps its case.
      default: out += format.mid(i, run);
    }
    i += run;
  }
  return out;
}

// ---- Files ------------------------------------------------------------------------------

TScriptFiles& Files(TCall& c) {
  // A null pointer is how a run says that it has no output folder; file functions come through
  // here so that they fail with a message instead of dereferencing it.
  if (!c.run.files) Fail(Tr("File functions are not available in this run: it has no output folder."));
  return *c.run.files;
}

// Taken by value because QString::replace changes the string in place.
QString Separators(QString path) { return path.replace(u'\\', u'/'); }

void WriteText(TCall& c, const QString& name, const QString& text, bool append) {
  c.run.Poll({});
  TScriptFiles& files = Files(c);
  const QString path = files.Resolve(name);
  // The write limit counts bytes on disk, so the text is encoded before it is charged.
  const QByteArray bytes = text.toUtf8();
  // Must come before the file is opened: Writing asks whether the path exists to tell a new file
  // from an old one, and opening it for writing would create it.
  files.Writing(path, bytes.size());
  if (append) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size())
      Fail(Tr("Cannot write the file \"%1\": %2").arg(name, file.errorString()));
    return;
  }
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves
  // the earlier contents standing. Appending cannot go this way, as it adds to the file that is
  // there.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    Fail(Tr("Cannot write the file \"%1\": %2").arg(name, file.errorString()));
}

QString ReadText(TCall& c, const QString& name) {
  QFile file(Files(c).Resolve(name));
  if (!file.open(QIODevice::ReadOnly)) Fail(Tr("Cannot read the file \"%1\": %2").arg(name, file.errorString()));
  // Compared before reading, so that an oversized file is not loaded first. Bytes can stand in for
  // characters here because decoding UTF-8 yields at most one UTF-16 unit per byte.
  if (file.size() > c.run.limits.maxStringLength) c.run.LengthExceeded();
  return QString::fromUtf8(file.readAll());
}

// Accepts both separators and gives -1 when there is none; with the + 1 of its callers the whole
// text is then the file name and the folder part is empty.
qsizetype LastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

// The extension includes its dot, and a dot in a folder name does not count: "a.b/c" has none.
// With neither dot nor separator both positions are -1 and the comparison fails, giving an empty
// string.
QString ExtractFileExt(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot > LastSeparator(path) ? path.mid(dot) : QString();
}

// ---- The table ----------------------------------------------------------------------------

void Print(TCall& c, const QString& text, bool line) {
  // The limit applies to all output so far taken as one string, with one character set aside for a
  // line break whether or not one follows.
  c.run.CheckLength(static_cast<qint64>(c.run.output.size()) + text.size() + 1);
  // The 2 stands for the bytes of the line break, one UTF-16 unit.
  c.run.Hold(ScriptTextBytes(text) + (line ? 2 : 0));
  c.run.output += text;
  if (line) c.run.output += u'\n';
}

// An entry holds the name, the parameter types, the least number of arguments, the result type and
// the code. A lambda with optional parameters must look at c.count before reading them. Var
// parameters arrive in c.refs and the others in c.args, both under the parameter's own position,
// and Booleans travel in result.i as 0 or 1. Entries may share a name, as the Integer and Float
// forms of Abs do.
const std::vector<TScriptBuiltin>& Builtins() {
  static const std::vector<TScriptBuiltin> builtins = {
      // Printing
      {"Print", {P::Scalar}, 1, B::Void, [](TCall& c) { Print(c, c.args[0].s, false); }},
      {"PrintLn", {P::Scalar}, 0, B::Void, [](TCall& c) { Print(c, c.count ? c.args[0].s : QString(), true); }},

      // Strings
      {"Length", {P::String}, 1, B::Integer, [](TCall& c) { c.result.i = c.args[0].s.size(); }},
      {"Copy", {P::String, P::Integer, P::Integer}, 2, B::String,
       [](TCall& c) {
         c.result.s = CopyOf(c.args[0].s, c.args[1].i, c.count > 2 ? c.args[2].i : std::numeric_limits<qint64>::max());
       }},
      {"Pos", {P::String, P::String}, 2, B::Integer, [](TCall& c) { c.result.i = PosOf(c.args[0].s, c.args[1].s, 1); }},
      {"PosEx", {P::String, P::String, P::Integer}, 2, B::Integer,
       [](TCall& c) { c.result.i = PosOf(c.args[0].s, c.args[1].s, c.count > 2 ? c.args[2].i : 1); }},
      {"UpperCase", {P::String}, 1, B::String, [](TCall& c) { c.result.s = c.args[0].s.toUpper(); }},
      {"LowerCase", {P::String}, 1, B::String, [](TCall& c) { c.result.s = c.args[0].s.toLower(); }},
      {"Trim", {P::String}, 1, B::String, [](TCall& c) { c.result.s = TrimRight(TrimLeft(c.args[0].s)); }},
      {"TrimLeft", {P::String}, 1, B::String, [](TCall& c) { c.result.s = TrimLeft(c.args[0].s); }},
      {"TrimRight", {P::String}, 1, B::String, [](TCall& c) { c.result.s = TrimRight(c.args[0].s); }},
      {"LeftStr", {P::String, P::Integer}, 2, B::String,
       [](TCall& c) { c.result.s = CopyOf(c.args[0].s, 1, c.args[1].i); }},
      {"RightStr", {P::String, P::Integer}, 2, B::String,
       [](TCall& c) {
         // A negative count gives an empty string, and one beyond the size gives the whole text.
         const qint64 n = std::clamp<qint64>(c.args[1].i, 0, c.args[0].s.size());
         c.result.s = c.args[0].s.right(static_cast<qsizetype>(n));
       }},
      {"StringOfChar", {P::String, P::Integer}, 2, B::String,
       [](TCall& c) {
         const qint64 n = std::max<qint64>(c.args[1].i, 0);
         // Dividing the limit avoids a product that could overflow. With a limit of 100 and n = 30
         // the quotient is 3: a text of 4 characters is reported as 101, just over the limit,
         // while one of 3 is reported as its true 90.
         if (n > 0 && c.args[0].s.size() > 0) c.run.CheckLength(c.args[0].s.size() > c.run.limits.maxStringLength / n
                                                                     ? c.run.limits.maxStringLength + 1
                                                                     : c.args[0].s.size() * n);
         if (n > 0) c.run.CheckRoom(2 * c.args[0].s.size() * n);
         // An empty text skipped the length check above, so n may be huge here; it is repeated
         // zero times instead.
         c.result.s = c.args[0].s.repeated(static_cast<qsizetype>(c.args[0].s.isEmpty() ? 0 : n));
       }},
      {"StringReplace", {P::String, P::String, P::String}, 3, B::String,
       [](TCall& c) {
         // ReplaceAll must not get an empty search text: its matcher would hit the same place
         // again and its loops would not advance.
         c.result.s = c.args[1].s.isEmpty() ? c.args[0].s : ReplaceAll(c, c.args[0].s, c.args[1].s, c.args[2].s);
       }},
      {"QuotedStr", {P::String}, 1, B::String,
       [](TCall& c) {
         // Quotes inside are doubled before the outer pair is added, so it's becomes 'it''s'.
         // Result checks the length again because the outer pair adds two characters.
         Result(c, u'\'' + ReplaceAll(c, c.args[0].s, QStringLiteral("'"), QStringLiteral("''")) + u'\'');
       }},
      {"HtmlEncode", {P::String}, 1, B::String, [](TCall& c) { Result(c, HtmlEncode(c.args[0].s)); }},
      {"UrlEncode", {P::String}, 1, B::String,
       [](TCall& c) { Result(c, QString::fromLatin1(QUrl::toPercentEncoding(c.args[0].s))); }},
      {"SameText", {P::String, P::String}, 2, B::Boolean,
       [](TCall& c) { c.result.i = c.args[0].s.compare(c.args[1].s, Qt::CaseInsensitive) == 0; }},
      {"CompareText", {P::String, P::String}, 2, B::Integer,
       [](TCall& c) { c.result.i = c.args[0].s.compare(c.args[1].s, Qt::CaseInsensitive); }},
      {"CompareStr", {P::String, P::String}, 2, B::Integer,
       [](TCall& c) { c.result.i = c.args[0].s.compare(c.args[1].s); }},
      {"Chr", {P::Integer}, 1, B::String,
       [](TCall& c) {
         const qint64 code = c.args[0].i;
         // Surrogate values are refused because half a pair is no character by itself.
         if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
           Fail(Tr("%1 is no character code.").arg(code));
         const char32_t ucs = static_cast<char32_t>(code);
         // A code above 0xFFFF becomes two UTF-16 units, so Length of the result is then 2.
         c.result.s = QString::fromUcs4(&ucs, 1);
       }},
      {"Ord", {P::String}, 1, B::Integer,
       [](TCall& c) {
         const QString& s = c.args[0].s;
         // A leading surrogate pair is read as one code point, which makes Ord undo Chr:
         // Ord(Chr(128512)) is 128512. An empty string gives 0.
         c.result.i = s.isEmpty() ? 0 : (s.size() > 1 && s.at(0).isHighSurrogate() ? s.toUcs4().value(0) : s.at(0).unicode());
       }},
      {"IntToStr", {P::Integer}, 1, B::String, [](TCall& c) { c.result.s = QString::number(c.args[0].i); }},
      {"IntToHex", {P::Integer, P::Integer}, 2, B::String,
       [](TCall& c) {
         // Negative numbers show their 64-bit two's complement, so -1 is sixteen F's. The digits
         // are a minimum width, held to 0..16: 10 with 4 digits gives "000A".
         c.result.s = QString::number(static_cast<quint64>(c.args[0].i), 16)
                          .toUpper()
                          .rightJustified(static_cast<int>(std::clamp<qint64>(c.args[1].i, 0, 16)), u'0');
       }},
      {"StrToInt", {P::String}, 1, B::Integer,
       [](TCall& c) {
         if (!ParseInteger(c.args[0].s, c.result.i)) Fail(NotAnInteger(c.args[0].s));
       }},
      {"StrToIntDef", {P::String, P::Integer}, 2, B::Integer,
       [](TCall& c) {
         if (!ParseInteger(c.args[0].s, c.result.i)) c.result.i = c.args[1].i;
       }},
      {"FloatToStr", {P::Float}, 1, B::String, [](TCall& c) { c.result.s = ScriptFloatText(c.args[0].f); }},
      {"StrToFloat", {P::String}, 1, B::Float,
       [](TCall& c) {
         if (!ParseFloat(c.args[0].s, c.result.f))
           Fail(Tr("'%1' is not a valid floating point value").arg(c.args[0].s));
       }},
      {"StrToFloatDef", {P::String, P::Float}, 2, B::Float,
       [](TCall& c) {
         if (!ParseFloat(c.args[0].s, c.result.f)) c.result.f = c.args[1].f;
       }},
      {"BoolToStr", {P::Boolean}, 1, B::String,
       [](TCall& c) { c.result.s = c.args[0].i ? QStringLiteral("True") : QStringLiteral("False"); }},
      {"Delete", {P::VarString, P::Integer, P::Integer}, 3, B::Void,
       [](TCall& c) {
         // The reference points at the script's own variable, which is edited in place.
         QString& s = *static_cast<QString*>(c.refs[0]);
         const qint64 index = c.args[1].i, count = c.args[2].i;
         // Unlike Copy, an index before the first character is not moved up to it; the string
         // stays as it is.
         if (index < 1 || index > s.size() || count <= 0) return;
         // For "abcde", index 4 and count 9 this is min(9, 5 - 4 + 1) = 2, leaving "abc". The true
         // number is needed because it is also what is released below.
         const qint64 removed = std::min<qint64>(count, s.size() - index + 1);
         s.remove(static_cast<qsizetype>(index - 1), static_cast<qsizetype>(removed));
         c.run.Release(2 * removed);
       }},
      {"Insert", {P::String, P::VarString, P::Integer}, 3, B::Void,
       [](TCall& c) {
         QString& s = *static_cast<QString*>(c.refs[1]);
         c.run.CheckLength(static_cast<qint64>(s.size()) + c.args[0].s.size());
         c.run.Hold(ScriptTextBytes(c.args[0].s));
         // An index outside the text goes to its nearer end: 0 inserts at the front, and 9 on
         // "abc" becomes 4, which appends.
         const qint64 index = std::clamp<qint64>(c.args[2].i, 1, s.size() + 1);
         s.insert(static_cast<qsizetype>(index - 1), c.args[0].s);
       }},
      {"SetLength", {P::VarString, P::Integer}, 2, B::Void,
       [](TCall& c) {
         QString& s = *static_cast<QString*>(c.refs[0]);
         const qint64 n = std::max<qint64>(c.args[1].i, 0);
         c.run.CheckLength(n);
         // The difference is negative when the string gets shorter: from 5 to 2 characters it is
         // -6 bytes. It must be taken before the size changes.
         c.run.Hold(2 * (n - s.size()));
         if (n <= s.size())
           s.truncate(static_cast<qsizetype>(n));
         else
           s += QString(static_cast<qsizetype>(n - s.size()), u' ');
       }},
      {"CountItems", {P::String}, 1, B::Integer, [](TCall& c) { c.result.i = CommaListCount(c.args[0].s); }},
      {"GetStringItem", {P::String, P::Integer}, 2, B::String,
       [](TCall& c) { c.result.s = CommaListItem(c.args[0].s, c.args[1].i); }},
      {"GetListItem", {P::String, P::Integer}, 2, B::Integer,
       [](TCall& c) { c.result.i = CommaListIntItem(c.args[0].s, c.args[1].i); }},

      // Mathematics
      {"Abs", {P::Integer}, 1, B::Integer,
       [](TCall& c) { c.result.i = c.args[0].i < 0 ? static_cast<qint64>(0 - static_cast<quint64>(c.args[0].i)) : c.args[0].i; }},
      {"Abs", {P::Float}, 1, B::Float, [](TCall& c) { c.result.f = std::fabs(c.args[0].f); }},
      {"Min", {P::Integer, P::Integer}, 2, B::Integer, [](TCall& c) { c.result.i = std::min(c.args[0].i, c.args[1].i); }},
      {"Min", {P::Float, P::Float}, 2, B::Float, [](TCall& c) { c.result.f = std::min(c.args[0].f, c.args[1].f); }},
      {"Max", {P::Integer, P::Integer}, 2, B::Integer, [](TCall& c) { c.result.i = std::max(c.args[0].i, c.args[1].i); }},
      {"Max", {P::Float, P::Float}, 2, B::Float, [](TCall& c) { c.result.f = std::max(c.args[0].f, c.args[1].f); }},
      {"Sqr", {P::Integer}, 1, B::Integer,
       [](TCall& c) {
         // Multiplied as unsigned, an overflow wraps around instead of being undefined: the square
         // of 2^32 gives 0.
         const quint64 v = static_cast<quint64>(c.args[0].i);
         c.result.i = static_cast<qint64>(v * v);
       }},
      {"Sqr", {P::Float}, 1, B::Float, [](TCall& c) { c.result.f = c.args[0].f * c.args[0].f; }},
      // Halves to even, as the rounding of Delphi.
      {"Round", {P::Float}, 1, B::Integer, [](TCall& c) { c.result.i = CheckedInteger(std::nearbyint(c.args[0].f)); }},
      {"Trunc", {P::Float}, 1, B::Integer, [](TCall& c) { c.result.i = CheckedInteger(std::trunc(c.args[0].f)); }},
      {"Frac", {P::Float}, 1, B::Float, [](TCall& c) { c.result.f = c.args[0].f - std::trunc(c.args[0].f); }},
      {"Int", {P::Float}, 1, B::Float, [](TCall& c) { c.result.f = std::trunc(c.args[0].f); }},
      {"Sqrt", {P::Float}, 1, B::Float, [](TCall& c) { c.result.f = CheckedFloat(std::sqrt(c.args[0].f)); }},
      {"Exp", {P::Float}, 1, B::Float, [](TCall& c) { c.result.f = CheckedFloat(std::exp(c.args[0].f)); }},
      {"Ln", {P::Float}, 1, B::Float, [](TCall& c) { c.result.f = CheckedFloat(std::log(c.args[0].f)); }},
      {"Power", {P::Float, P::Float}, 2, B::Float,
       [](TCall& c) { c.result.f = CheckedFloat(std::pow(c.args[0].f, c.args[1].f)); }},
      {"Odd", {P::Integer}, 1, B::Boolean, [](TCall& c) { c.result.i = (c.args[0].i & 1) != 0; }},
      {"Pi", {}, 0, B::Float, [](TCall& c) { c.result.f = M_PI; }},
      {"Inc", {P::VarInteger, P::Integer}, 1, B::Void,
       [](TCall& c) {
         qint64& v = *static_cast<qint64*>(c.refs[0]);
         // The step is 1 when the script leaves it out. Unsigned arithmetic makes the highest
         // integer wrap to the lowest.
         v = static_cast<qint64>(static_cast<quint64>(v) + static_cast<quint64>(c.count > 1 ? c.args[1].i : 1));
       }},
      {"Dec", {P::VarInteger, P::Integer}, 1, B::Void,
       [](TCall& c) {
         qint64& v = *static_cast<qint64*>(c.refs[0]);
         // Wraps like Inc, in the other direction.
         v = static_cast<qint64>(static_cast<quint64>(v) - static_cast<quint64>(c.count > 1 ? c.args[1].i : 1));
       }},

      // Dates
      {"Now", {}, 0, B::Float, [](TCall& c) { c.result.f = FromDateTime(QDateTime::currentDateTime()); }},
      {"Date", {}, 0, B::Float,
       [](TCall& c) { c.result.f = static_cast<double>(kDateZero.daysTo(QDate::currentDate())); }},
      {"Time", {}, 0, B::Float,
       [](TCall& c) { c.result.f = QTime::currentTime().msecsSinceStartOfDay() / 86400000.0; }},
      {"EncodeDate", {P::Integer, P::Integer, P::Integer}, 3, B::Float,
       [](TCall& c) {
         // Checked as 64-bit values before the narrowing to int, which would turn a year of
         // 4294967297 into 1. Days such as 31 February pass this test and are caught by isValid.
         const bool inRange = c.args[0].i >= 1 && c.args[0].i <= 9999 && c.args[1].i >= 1 && c.args[1].i <= 12 &&
                              c.args[2].i >= 1 && c.args[2].i <= 31;
         const QDate date = inRange ? QDate(int(c.args[0].i), int(c.args[1].i), int(c.args[2].i)) : QDate();
         if (!date.isValid())
           Fail(Tr("%1-%2-%3 is no date.").arg(c.args[0].i).arg(c.args[1].i).arg(c.args[2].i));
         c.result.f = static_cast<double>(kDateZero.daysTo(date));
       }},
      {"EncodeTime", {P::Integer, P::Integer, P::Integer, P::Integer}, 4, B::Float,
       [](TCall& c) {
         const bool inRange = c.args[0].i >= 0 && c.args[0].i < 24 && c.args[1].i >= 0 && c.args[1].i < 60 &&
                              c.args[2].i >= 0 && c.args[2].i < 60 && c.args[3].i >= 0 && c.args[3].i < 1000;
         if (!inRange) Fail(Tr("%1:%2:%3.%4 is no time.").arg(c.args[0].i).arg(c.args[1].i).arg(c.args[2].i).arg(c.args[3].i));
         // The seconds are summed as integers and divided only at the end: 6:00 is 21600 / 86400.0
         // = 0.25.
         c.result.f = ((c.args[0].i * 60 + c.args[1].i) * 60 + c.args[2].i) / 86400.0 + c.args[3].i / 86400000.0;
       }},
      {"YearOf", {P::Float}, 1, B::Integer, [](TCall& c) { c.result.i = ToDateTime(c.args[0].f).date().year(); }},
      {"MonthOf", {P::Float}, 1, B::Integer, [](TCall& c) { c.result.i = ToDateTime(c.args[0].f).date().month(); }},
      {"DayOf", {P::Float}, 1, B::Integer, [](TCall& c) { c.result.i = ToDateTime(c.args[0].f).date().day(); }},
      {"DayOfWeek", {P::Float}, 1, B::Integer,
       [](TCall& c) { c.result.i = ToDateTime(c.args[0].f).date().dayOfWeek() % 7 + 1; }},
      {"DateToStr", {P::Float}, 1, B::String,
       [](TCall& c) { c.result.s = FormatDateTime(QStringLiteral("yyyy-mm-dd"), c.args[0].f); }},
      {"TimeToStr", {P::Float}, 1, B::String,
       [](TCall& c) { c.result.s = FormatDateTime(QStringLiteral("hh:nn:ss"), c.args[0].f); }},
      {"DateTimeToStr", {P::Float}, 1, B::String,
       [](TCall& c) { c.result.s = FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), c.args[0].f); }},
      {"FormatDateTime", {P::String, P::Float}, 2, B::String,
       [](TCall& c) { Result(c, FormatDateTime(c.args[0].s, c.args[1].f)); }},

      // Files
      {"SaveStringToFile", {P::String, P::String}, 2, B::Void,
       [](TCall& c) { WriteText(c, c.args[0].s, c.args[1].s, false); }},
      {"AppendStringToFile", {P::String, P::String}, 2, B::Void,
       [](TCall& c) { WriteText(c, c.args[0].s, c.args[1].s, true); }},
      {"LoadStringFromFile", {P::String}, 1, B::String, [](TCall& c) { c.result.s = ReadText(c, c.args[0].s); }},
      {"FileExists", {P::String}, 1, B::Boolean,
       [](TCall& c) { c.result.i = QFileInfo(Files(c).Resolve(c.args[0].s)).isFile(); }},
      {"DirectoryExists", {P::String}, 1, B::Boolean,
       [](TCall& c) { c.result.i = QFileInfo(Files(c).Resolve(c.args[0].s)).isDir(); }},
      {"DeleteFile", {P::String}, 1, B::Boolean,
       [](TCall& c) {
         const QString path = Files(c).Resolve(c.args[0].s);
         // The isFile test keeps folders out. A file that is missing answers False, but a name
         // outside the output folder still raises an error from Resolve.
         c.result.i = QFileInfo(path).isFile() && QFile::remove(path);
       }},
      {"RenameFile", {P::String, P::String}, 2, B::Boolean,
       [](TCall& c) {
         const QString from = Files(c).Resolve(c.args[0].s);
         const QString to = Files(c).Resolve(c.args[1].s);
         // QFile::rename does not replace an existing target but returns false, which the script
         // sees as the result.
         c.result.i = QFile::rename(from, to);
       }},
      {"CreateDir", {P::String}, 1, B::Boolean,
       [](TCall& c) {
         c.run.Poll({});
         TScriptFiles& files = Files(c);
         const QString path = files.Resolve(c.args[0].s);
         // Leaves before Creating, so a path that exists already costs nothing of the run's
         // allowance.
         if (QFileInfo::exists(path)) return;
         files.Creating(path);
         // mkdir makes one level only; the parent folder must exist.
         c.result.i = QDir().mkdir(path);
       }},
      {"RemoveDir", {P::String}, 1, B::Boolean,
       [](TCall& c) { c.result.i = QDir().rmdir(Files(c).Resolve(c.args[0].s)); }},
      {"SetCurrentDir", {P::String}, 1, B::Boolean,
       [](TCall& c) {
         // Failure is an exception, so the script either gets True or stops. Only the folder kept
         // in TScriptFiles moves, not the working directory of the process.
         Files(c).SetCurrentFolder(c.args[0].s);
         c.result.i = 1;
       }},
      {"ChDir", {P::String}, 1, B::Void, [](TCall& c) { Files(c).SetCurrentFolder(c.args[0].s); }},
      {"GetCurrentDir", {}, 0, B::String, [](TCall& c) { c.result.s = Files(c).CurrentFolder(); }},
      {"ExtractFileName", {P::String}, 1, B::String,
       [](TCall& c) { c.result.s = c.args[0].s.mid(LastSeparator(c.args[0].s) + 1); }},
      {"ExtractFilePath", {P::String}, 1, B::String,
       [](TCall& c) { c.result.s = c.args[0].s.left(LastSeparator(c.args[0].s) + 1); }},
      {"ExtractFileExt", {P::String}, 1, B::String, [](TCall& c) { c.result.s = ExtractFileExt(c.args[0].s); }},
      {"ChangeFileExt", {P::String, P::String}, 2, B::String,
       [](TCall& c) {
         const QString& path = c.args[0].s;
         // The new extension is added as given and must bring its dot: "a/b.txt" with ".csv" gives
         // "a/b.csv", with "csv" it gives "a/bcsv".
         Result(c, path.left(path.size() - ExtractFileExt(path).size()) + c.args[1].s);
       }},
      {"IncludeTrailingPathDelimiter", {P::String}, 1, B::String,
       [](TCall& c) {
         const QString& path = c.args[0].s;
         Result(c, path.endsWith(u'/') || path.endsWith(u'\\') ? path : path + u'/');
       }},
  };
  return builtins;
}

}  // namespace

// The caller must pass the name in lower case, as the keys are folded but the argument is not.
// Overloads come back in table order, Integer before Float for Abs, and an unknown name gives an
// empty vector. The pointers stay valid because the table is static and not changed after it is
// built.
std::vector<const TScriptBuiltin*> FindScriptBuiltins(std::string_view foldedName) {
  static const QHash<QByteArray, std::vector<const TScriptBuiltin*>> byName = [] {
    QHash<QByteArray, std::vector<const TScriptBuiltin*>> made;
    for (const TScriptBuiltin& builtin : Builtins()) made[QByteArray(builtin.name).toLower()].push_back(&builtin);
    return made;
  }();
  // fromRawData wraps the caller's bytes without copying them, which is enough for a key used only
  // during this lookup.
  return byName.value(QByteArray::fromRawData(foldedName.data(), static_cast<qsizetype>(foldedName.size())));
}

// ---- Comma lists ----------------------------------------------------------------------

int CommaListCount(const QString& text) { return text.isEmpty() ? 0 : static_cast<int>(text.count(u',')) + 1; }

// Items count from 0. An empty item and one past the end both give an empty string: in "a,,b" that
// holds for items 1 and 3, and only CommaListCount tells them apart.
QString CommaListItem(const QString& text, qint64 index) {
  if (index < 0) return QString();
  qint64 at = 0;
  qsizetype start = 0;
  for (;;) {
    const qsizetype comma = text.indexOf(u',', start);
    // A length of -1 takes the rest of the text, as the last item has no comma behind it.
    if (at == index) return text.mid(start, comma < 0 ? -1 : comma - start);
    if (comma < 0) return QString();
    start = comma + 1;
    ++at;
  }
}

// A missing or empty item gives -1, which cannot be told from an item that reads "-1". Anything
// else that is no integer throws.
qint64 CommaListIntItem(const QString& text, qint64 index) {
  const QString item = CommaListItem(text, index);
  if (item.isEmpty()) return -1;
  qint64 value = 0;
  if (!ParseInteger(item, value)) throw TScriptRuntimeError(NotAnInteger(item));
  return value;
}

// ---- Files ------------------------------------------------------------------------------

TScriptFiles::TScriptFiles(const QString& root, const TScriptLimits& limits) : m_limits(limits) {
  // Leaves m_root empty, which Resolve takes as the sign that no file may be used.
  if (root.isEmpty()) return;
  m_root = QDir::cleanPath(QDir(root).absolutePath());
  // Empty when the folder does not exist yet; the plain path then serves as both forms of the
  // root.
  const QString canonical = QFileInfo(m_root).canonicalFilePath();
  m_canonicalRoot = canonical.isEmpty() ? m_root : canonical;
  m_current = m_root;
}

// Compares text only, without looking at the disk. The character after the prefix must be a
// separator, or "/output/x" would pass for a root of "/out". Both forms of the root count, as a
// script may give an absolute path in either.
bool TScriptFiles::Inside(const QString& path) const {
  const auto inside = [&](const QString& root) {
    return path == root || (path.startsWith(root) && (root.endsWith(u'/') || path.at(root.size()) == u'/'));
  };
  return inside(m_root) || inside(m_canonicalRoot);
}

// Returns the full path or throws. The tests on the text come first, then the walk over the disk,
// which needs the cleaned path.
QString TScriptFiles::Resolve(const QString& name) const {
  if (m_root.isEmpty()) Fail(Tr("File functions are not available in this run: it has no output folder."));
  // Backslashes are turned first so that the split below also sees the parts of "..\x".
  const QString path = Separators(name);
  const QString refused =
      Tr("The file name \"%1\" leads outside the report's output folder, the only folder a report template may use.")
          .arg(name);
  if (path.isEmpty()) Fail(Tr("A file function was given no file name."));
  // Refused even where the path would end up inside, as in "a/../b": cleanPath drops such a pair
  // by text alone, while on disk the parent of a linked folder lies elsewhere. Whole parts are
  // compared, so "a..b" is allowed.
  if (path.split(u'/').contains(QStringLiteral(".."))) Fail(refused);
  // A Windows drive ("C:...") is no name of this system's folders.
  if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter()) Fail(refused);
  const QString full = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : m_current + u'/' + path);
  if (!Inside(full)) Fail(refused);
  // A symbolic link inside the folder may point out of it: the nearest part of
  // the path that exists must resolve to a place inside.
  QString probe = full;
  // Climbs from the full path towards the root. For a new file "sub/new.txt" the first probe does
  // not exist and the second, "sub", is the one whose real place is judged.
  for (;;) {
    const QFileInfo info(probe);
    if (info.isSymLink() && !info.exists()) Fail(refused);  // a dangling link would create its target
    if (info.exists()) {
      const QString canonical = info.canonicalFilePath();
      const bool inside = canonical == m_canonicalRoot || canonical.startsWith(m_canonicalRoot + u'/');
      if (!inside) Fail(refused);
      break;
    }
    // Reached when the output folder itself is missing; there is then nothing below it to resolve.
    if (probe == m_root) break;
    probe = info.path();
  }
  return full;
}

// Expects a path that Resolve returned. Counts the separators behind the root: for "/out" the path
// "/out/a/b.txt" leaves "/a/b.txt" and gives 2.
int TScriptFiles::Depth(const QString& path) const {
  const QString& root = path.startsWith(m_root) ? m_root : m_canonicalRoot;
  return static_cast<int>(QStringView(path).mid(root.size()).count(u'/'));
}

// To be called before the file or folder is made. Both limits are tested before anything is
// recorded, so a refused path leaves the counters and lists unchanged.
void TScriptFiles::Creating(const QString& path) {
  // Tested before the count goes up, so exactly maxCreatedFiles creations are let through.
  if (m_created >= m_limits.maxCreatedFiles)
    Fail(Tr("The script would create more than %1 files and folders, the limit of a run.").arg(m_limits.maxCreatedFiles));
  // A file directly in the output folder lies at depth 1, a folder in it too.
  if (Depth(path) > m_limits.maxFolderDepth)
    Fail(Tr("\"%1\" would lie more than %2 folders deep in the output folder, the limit of a run.")
             .arg(QDir::toNativeSeparators(path))
             .arg(m_limits.maxFolderDepth));
  // Counts creations, not distinct paths: a file written, deleted and written again counts twice,
  // while m_known keeps it in m_written once.
  ++m_created;
  if (!m_known.contains(path)) {
    m_known.insert(path);
    m_written.append(path);
  }
}

void TScriptFiles::Writing(const QString& path, qint64 bytes) {
  // Compares with what is left rather than adding up, which cannot overflow: with a limit of 100
  // and 70 written, 40 is more than the remaining 30 and is refused.
  if (bytes > m_limits.maxWrittenBytes - m_writtenBytes)
    Fail(Tr("The script would write more than %1 MB to files, the limit of a run.")
             .arg(m_limits.maxWrittenBytes / (1024 * 1024)));
  if (!QFileInfo::exists(path)) {
    Creating(path);
  } else if (!m_known.contains(path)) {
    // An existing file that is overwritten or appended to does not count as created, but it is
    // listed as written, once.
    m_known.insert(path);
    m_written.append(path);
  }
  // Added last, so that a refusal by Creating charges no bytes. The total only grows: writing the
  // same file three times charges its size three times.
  m_writtenBytes += bytes;
}

void TScriptFiles::SetCurrentFolder(const QString& name) {
  // A relative name is resolved against the folder that is current now. m_current changes only
  // after both checks, so a failed call leaves it where it was.
  const QString path = Resolve(name);
  if (!QFileInfo(path).isDir()) Fail(Tr("The folder \"%1\" does not exist.").arg(name));
  m_current = path;
}
