/*
 * Finds an installed CJK font file, takes its Simplified Chinese face apart into tables, swaps in
 * a trimmed character map and a new name, and registers the result with Qt from memory. Both
 * public methods get their Chinese families from chineseFamilies, whose first call triggers that
 * work; the outcome is kept for the life of the process. QFontDatabase needs a QGuiApplication, so
 * no print font may be asked for before that exists. When the regular face cannot be built, the
 * lists simply do without the print family.
 */
#include "PrintFont.h"

#include "ClientCoreLog.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QMutex>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

namespace {

// The same string goes into the rebuilt name table and into the family lists, so the family asked
// for is the one registered.
const QString kPrintFamily = QStringLiteral("Kestrel Print CJK SC");

// Unicode's Kangxi radicals and CJK radicals supplement: the CJK collection draws each
// with the glyph of its ideograph.
constexpr quint32 kRadicalsFirst = 0x2E80;
constexpr quint32 kRadicalsLast = 0x2FDF;

// A read past the end gives 0 instead of failing, so a truncated table shows up as a zero count or
// format in the parsers below.
quint16 u16(const QByteArray& data, qsizetype at)
{
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    return at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

struct Table
{
    QByteArray tag;
    QByteArray data;
};

// The tables of one face of a collection (or of a plain font file).
QList<Table> faceTables(const QByteArray& file, qsizetype faceOffset)
{
    QList<Table> tables;
    // The face header takes 12 bytes, with the table count at offset 4; records of 16 bytes
    // follow, holding tag, checksum, offset and length.
    const int count = u16(file, faceOffset + 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = faceOffset + 12 + 16 * i;
        // Offsets count from the start of the file, not of the face, which lets the faces of a
        // collection share tables.
        const quint32 offset = u32(file, record + 8);
        const quint32 length = u32(file, record + 12);
        // One record or table reaching outside the file discards the whole face: the empty list
        // leads to an empty family name, and searchableFace moves on to the next face.
        if (record + 16 > file.size() || qsizetype(offset) + length > file.size())
            return {};
        tables.append({file.mid(record, 4), file.mid(offset, length)});
    }
    return tables;
}

QByteArray tableData(const QList<Table>& tables, const char* tag)
{
    for (const Table& table : tables) {
        if (table.tag == tag)
            return table.data;
    }
    return {};
}

// The face's family (typographic family where given, else the family) in English.
QString familyName(const QByteArray& name)
{
    const int count = u16(name, 2);
    const int strings = u16(name, 4);
    QString family;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * i;
        const int platform = u16(name, record);
        const int language = u16(name, record + 4);
        const int id = u16(name, record + 6);
        // Only Windows records in US English count; name 1 is the family, name 16 the typographic
        // family.
        if (platform != 3 || language != 0x409 || (id != 1 && id != 16))
            continue;
        const QByteArray utf16 = name.mid(strings + u16(name, record + 10), u16(name, record + 8));
        QString text;
        for (qsizetype c = 0; c + 1 < utf16.size(); c += 2)
            text.append(QChar(u16(utf16, c)));
        // Name 16 wins wherever it stands in the table, while name 1 is taken only as long as
        // nothing has been found.
        if (id == 16 || family.isEmpty())
            family = text;
    }
    return family;
}

// The face's character map with the radicals left out of its full Unicode subtable. The
// BMP subtable stays as it was and comes first: the font engine maps characters through
// the last Unicode subtable, and without a BMP one the font library would put a
// subtable made from glyph names last.
QByteArray cmapWithoutRadicals(const QByteArray& cmap)
{
    const int count = u16(cmap, 2);
    qsizetype full = -1;
    qsizetype bmp = -1;
    // The table's end is in the list from the outset, so a BMP subtable that comes last still has
    // an end to be cut at.
    QList<qsizetype> starts{cmap.size()};
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 4 + 8 * i;
        const qsizetype offset = u32(cmap, record + 4);
        starts.append(offset);
        // Platform 3 with encoding 10 marks the full Unicode map, with encoding 1 the BMP map.
        if (u16(cmap, record) == 3 && u16(cmap, record + 2) == 10)
            full = offset;
        if (u16(cmap, record) == 3 && u16(cmap, record + 2) == 1)
            bmp = offset;
    }
    // The group rewrite below reads format 12 only, and both maps must be present; otherwise the
    // empty result makes searchableFace give up. The format check also proves that bmp lies inside
    // the table, so the upper_bound search below finds a greater offset.
    if (full < 0 || bmp < 0 || u16(cmap, full) != 12 || u16(cmap, bmp) != 4)
        return {};
    // The BMP subtable's own length field cannot hold the size of a CJK font's; it ends
    // where the next subtable starts.
    std::sort(starts.begin(), starts.end());
    const qsizetype bmpEnd = *std::upper_bound(starts.cbegin(), starts.cend(), bmp);
    QByteArray bmpTable = cmap.mid(bmp, bmpEnd - bmp);
    // Padding puts the format 12 subtable, which follows directly, on a four-byte boundary.
    while (bmpTable.size() % 4)
        bmpTable.append('\0');

    struct Group
    {
        // The code points first to last map to consecutive glyphs, beginning with glyph.
        quint32 first, last, glyph;
    };
    QList<Group> groups;
    const quint32 n = u32(cmap, full + 12);
    for (quint32 i = 0; i < n; ++i) {
        const qsizetype at = full + 16 + 12 * qsizetype(i);
        Group g{u32(cmap, at), u32(cmap, at + 4), u32(cmap, at + 8)};
        if (g.last < kRadicalsFirst || g.first > kRadicalsLast) {
            groups.append(g);
            continue;
        }
        // A group that overlaps the radicals keeps only the parts outside them. For example,
        // 0x2E00 to 0x2FFF starting at glyph 100 becomes 0x2E00 to 0x2E7F at glyph 100 and 0x2FE0
        // to 0x2FFF at glyph 580, because the second part starts 0x1E0 (480) code points later. A
        // group wholly inside the range vanishes.
        if (g.first < kRadicalsFirst)
            groups.append({g.first, kRadicalsFirst - 1, g.glyph});
        if (g.last > kRadicalsLast)
            groups.append({kRadicalsLast + 1, g.last, g.glyph + (kRadicalsLast + 1 - g.first)});
    }
    QByteArray out;
    put16(out, 0); // version
    put16(out, 2); // subtables
    put16(out, 3);
    put16(out, 1);
    // The 4-byte header and two 8-byte encoding records make 20, where the BMP subtable begins.
    put32(out, 20);
    put16(out, 3);
    put16(out, 10);
    put32(out, quint32(20 + bmpTable.size()));
    out += bmpTable;
    put16(out, 12); // format
    put16(out, 0);
    // The length covers the 16-byte subtable header and 12 bytes per group, so three groups give
    // 52.
    put32(out, quint32(16 + 12 * groups.size()));
    put32(out, 0); // language
    put32(out, quint32(groups.size()));
    for (const Group& g : groups) {
        put32(out, g.first);
        put32(out, g.last);
        put32(out, g.glyph);
    }
    return out;
}

// A name table that calls the face by the print family, so that it never stands in for
// the system's face of the original name.
QByteArray printName(bool bold)
{
    const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
    // The records stand in ascending order of name id, as the name table format requires.
    const QList<QPair<int, QString>> names{{1, kPrintFamily},
                                           {2, style},
                                           {4, kPrintFamily + u' ' + style},
                                           {6, QStringLiteral("KestrelPrintCJKSC-") + style}};
    QByteArray strings;
    QByteArray out;
    put16(out, 0);
    put16(out, quint16(names.size()));
    // The strings start after the 6-byte header and four 12-byte records, at 54. Each record's own
    // offset counts from there, which is why strings.size() is written before the text is added.
    put16(out, quint16(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (QChar c : text)
            put16(utf16, c.unicode());
        put16(out, 3);
        put16(out, 1);
        put16(out, 0x409);
        put16(out, quint16(id));
        put16(out, quint16(utf16.size()));
        put16(out, quint16(strings.size()));
        strings += utf16;
    }
    return out + strings;
}

// Adds the data up as big-endian 32-bit words, wrapping on overflow and counting missing bytes at
// the end as zero. The bytes 00 00 00 01 80 give 1 + 0x80000000 = 0x80000001.
quint32 checksum(const QByteArray& data)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | quint8(at + b < data.size() ? data[at + b] : 0);
        sum += word;
    }
    return sum;
}

QByteArray buildFont(const QByteArray& sfntVersion, QList<Table> tables)
{
    // Readers may look tables up by binary search, so the directory has to be in tag order.
    std::sort(tables.begin(), tables.end(),
              [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const int count = int(tables.size());
    // The search fields need the largest power of two that fits the count. For 17 tables power is
    // 16 and log 4, so the fields written are 256, 4 and 17 * 16 - 256 = 16.
    int power = 1;
    int log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out = sfntVersion;
    put16(out, quint16(count));
    put16(out, quint16(power * 16));
    put16(out, quint16(log));
    put16(out, quint16(count * 16 - power * 16));
    quint32 offset = quint32(12 + 16 * count);
    QByteArray body;
    for (const Table& table : tables) {
        out += table.tag;
        put32(out, checksum(table.data));
        // The body so far is always padded to a multiple of four, so each table starts aligned;
        // the length written next leaves the padding out.
        put32(out, offset + quint32(body.size()));
        put32(out, quint32(table.data.size()));
        body += table.data;
        while (body.size() % 4)
            body.append('\0');
    }
    return out + body;
}

// The collection's Simplified Chinese face rebuilt under the print family; empty when the
// file holds none.
QByteArray searchableFace(const QString& path, bool bold)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    QList<qsizetype> faces{0};
    // A collection lists its face offsets from byte 12, with their number at byte 8; a plain font
    // file is a single face at offset 0.
    if (data.startsWith("ttcf")) {
        faces.clear();
        for (quint32 i = 0; i < u32(data, 8); ++i)
            faces.append(u32(data, 12 + 4 * i));
    }
    for (qsizetype face : faces) {
        QList<Table> tables = faceTables(data, face);
        const QString family = familyName(tableData(tables, "name"));
        if (family != QLatin1String("Noto Sans CJK SC") &&
            family != QLatin1String("Noto Serif CJK SC"))
            continue;
        // The first face of a matching family decides: if its map cannot be rewritten, no later
        // face is tried.
        const QByteArray cmap = cmapWithoutRadicals(tableData(tables, "cmap"));
        if (cmap.isEmpty())
            return {};
        for (Table& table : tables) {
            if (table.tag == "cmap")
                table.data = cmap;
            else if (table.tag == "name")
                table.data = printName(bold);
        }
        // The first four bytes of the face name its outline format and must be carried over, as
        // the outline tables are copied unchanged.
        return buildFont(data.mid(face, 4), tables);
    }
    return {};
}

// Searches each root with its subfolders and returns the first match, or an empty string; the
// user's and system's standard font folders come before the two fixed paths.
QString findFontFile(const QString& fileName)
{
    QStringList roots = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    roots << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts");
    for (const QString& root : roots) {
        QDirIterator it(root, {fileName}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return it.next();
    }
    return {};
}

// Registers the print family once; false when the CJK collection is not installed.
bool printFamilyReady()
{
    static QMutex mutex;
    static int state = 0; // 0 not tried, 1 ready, 2 failed
    const QMutexLocker lock(&mutex);
    if (state != 0)
        return state == 1;
    // Failure is recorded before the work starts, so each early exit leaves it in place and later
    // calls neither search the disk nor log again.
    state = 2;
    // The regular face goes first because it alone decides whether the family is usable.
    for (const bool bold : {false, true}) {
        const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
        QString path;
        // The order is the preference: the sans collection, the single sans face, then the serif
        // collection.
        for (const QString& name :
             {QStringLiteral("NotoSansCJK-%1.ttc"), QStringLiteral("NotoSansCJKsc-%1.otf"),
              QStringLiteral("NotoSerifCJK-%1.ttc")}) {
            path = findFontFile(name.arg(style));
            if (!path.isEmpty())
                break;
        }
        const QByteArray font = path.isEmpty() ? QByteArray() : searchableFace(path, bold);
        if (font.isEmpty() || QFontDatabase::addApplicationFontFromData(font) < 0) {
            if (!bold) {
                qCWarning(lcClientCore) << "print font: no Simplified Chinese face found";
                return false;
            }
            continue; // without its bold face the family is drawn bold by the engine
        }
        state = 1;
    }
    return state == 1;
}

const QStringList& cjkFamilies()
{
    static const QStringList families{QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Noto Serif CJK SC")};
    return families;
}

// The system's families stay behind the print family as fallbacks, and lead the list when it could
// not be registered.
QStringList chineseFamilies()
{
    QStringList families = cjkFamilies();
    if (printFamilyReady())
        families.prepend(kPrintFamily);
    return families;
}

} // namespace

QFont PrintFont::chinese(double pointSize)
{
    const QStringList families = chineseFamilies();
    QFont font(families.first());
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    return font;
}

QFont PrintFont::latinFirst(const QString& latinFamily, double pointSize)
{
    QFont font(latinFamily);
    // Characters the Latin face lacks are looked for in the following families, so the Latin name
    // must come first.
    font.setFamilies(QStringList{latinFamily} + chineseFamilies());
    font.setPointSizeF(pointSize);
    return font;
}
