/*
 * Reads an .xlsx workbook from a file or from memory into sheets of rows and cells. The bytes are
 * first checked against the compound-file signature and the zip "PK" start, then opened as a zip
 * through a Package. The workbook part is found through the package relationships, and its sheet
 * list is mapped through the workbook relationships to worksheet parts. Shared strings, read from
 * the workbook's folder, are looked up by index while each worksheet is parsed into rows and cells
 * in ascending order. Every failure returns false with a Korean message, and the book is cleared
 * first.
 */
#include "exchange/XlsxReader.h"

#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace exchange {

namespace {

// This is the column count, so zero-based column indexes run from 0 to 16383 and "XFD" is the last
// column.
constexpr int kMaxColumns = 16384;   // XFD
constexpr int kMaxRows = 1048576;

const char* const kNotWorkbook = "엑셀 통합 문서(.xlsx)가 아닙니다";

struct ZipCloser {
    // zip_discard closes a read-only archive without trying to write anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

class Package {
public:
    // The buffer source is created without ownership (freep 0), so bytes must outlive this
    // Package. ReadXlsxBytes keeps them alive for its whole run.
    bool Open(const std::string& bytes, std::string& error)
    {
        zip_error_t ze;
        zip_error_init(&ze);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
        if (!source) {
            error = "엑셀 파일을 읽을 수 없습니다";
            zip_error_fini(&ze);
            return false;
        }
        zip_t* z = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
        if (!z) {
            // When zip_open_from_source fails, the source is still ours and is freed here. On
            // success the archive owns it.
            zip_source_free(source);
            error = std::string("엑셀 파일이 손상되었습니다 (zip: ") + zip_error_strerror(&ze) + ")";
            zip_error_fini(&ze);
            return false;
        }
        zip_error_fini(&ze);
        m_zip.reset(z);
        return true;
    }

    bool Has(const std::string& name) const { return zip_name_locate(m_zip.get(), name.c_str(), 0) >= 0; }

    // The unpacked bytes of one part; false with the error for a missing, damaged or too large part.
    bool Read(const std::string& name, std::string& out, std::string& error) const
    {
        const zip_int64_t index = zip_name_locate(m_zip.get(), name.c_str(), 0);
        if (index < 0) {
            error = "엑셀 파일에 " + name + " 이(가) 없습니다";
            return false;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0) {
            error = "엑셀 파일이 손상되었습니다 (" + name + ")";
            return false;
        }
        // Encrypted entries are refused before opening them, with the same message as a
        // password-protected workbook.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            error = "암호로 보호된 엑셀 파일은 읽을 수 없습니다";
            return false;
        }
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(m_zip.get(), static_cast<zip_uint64_t>(index), 0));
        if (!file) {
            error = std::string("엑셀 파일이 손상되었습니다 (") + name + ": " + zip_strerror(m_zip.get()) + ")";
            return false;
        }
        out.clear();
        // The stated size is trusted only to reserve memory, and only up to the limit. The limit
        // is checked again while reading, because an entry can unpack to more than it claims.
        if ((st.valid & ZIP_STAT_SIZE) && st.size <= kMaxPartBytes)
            out.reserve(static_cast<std::size_t>(st.size));
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0) {
                error = std::string("엑셀 파일이 손상되었습니다 (") + name + ": " + zip_file_strerror(file.get()) + ")";
                return false;
            }
            if (n == 0)
                break;
            // The check comes before the append, so out never grows past kMaxPartBytes.
            if (out.size() + static_cast<std::size_t>(n) > kMaxPartBytes) {
                error = "엑셀 파일의 " + name + " 이(가) 너무 큽니다";
                return false;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

private:
    std::unique_ptr<zip_t, ZipCloser> m_zip;
};

std::string Utf8(QStringView s)
{
    // Converts a Qt string to a UTF-8 std::string for error texts.
    return s.toString().toStdString();
}

bool XmlFailed(const QXmlStreamReader& xml, const std::string& part, std::string& error)
{
    if (!xml.hasError())
        return false;
    error = "엑셀 파일의 " + part + " 이(가) 올바른 XML이 아닙니다 (" + std::to_string(xml.lineNumber()) + "행: " +
            xml.errorString().toStdString() + ")";
    return true;
}

// Text of an element holding <t> children (a shared string item or an inline string): the runs'
// texts joined, phonetic guides (rPh) left out.
QString ReadStringItem(QXmlStreamReader& xml)
{
    QString text;
    // phonetic counts open rPh elements, so <t> text nested inside a phonetic guide is skipped.
    int phonetic = 0;
    // The name of the element being read (si or is) is remembered so the loop stops at its own end
    // tag, not at an inner one.
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

bool ReadSharedStrings(const std::string& bytes, std::vector<std::string>& strings, std::string& error)
{
    // fromRawData does not copy, so bytes must outlive the reader.
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.push_back(ReadStringItem(xml).toStdString());
    }
    return !XmlFailed(xml, "xl/sharedStrings.xml", error);
}

// A sheet's name and its relationship id, which the workbook relationships map to a worksheet
// part.
struct SheetRef {
    std::string name;
    std::string relation;
};

// Splits "AB12" into column 27 and row 12; false when it is not a cell reference.
bool ParseReference(QStringView ref, int& column, int& row)
{
    // Letters are read first, at most four, so that a fourth letter can be detected and rejected.
    qsizetype i = 0;
    column = 0;
    for (; i < ref.size() && i < 4; ++i) {
        const char16_t c = ref[i].unicode();
        const int letter = c >= u'A' && c <= u'Z' ? c - u'A' : c >= u'a' && c <= u'z' ? c - u'a' : -1;
        if (letter < 0)
            break;
        // "AB12": A gives 1, then B gives 1*26 + 2 = 28, and the decrement below makes it the
        // zero-based 27.
        column = column * 26 + letter + 1;
    }
    // The reference is refused with no letters, more than three letters, no digits after the
    // letters, or a column past XFD.
    if (i == 0 || i > 3 || i == ref.size() || column > kMaxColumns)
        return false;
    --column;
    row = 0;
    for (; i < ref.size(); ++i) {
        const char16_t c = ref[i].unicode();
        // The check comes before the multiplication, so row never grows past about ten times the
        // row limit and cannot overflow.
        if (c < u'0' || c > u'9' || row > kMaxRows)
            return false;
        row = row * 10 + (c - u'0');
    }
    return row >= 1 && row <= kMaxRows;
}

bool ReadNumber(QStringView text, double& value)
{
    // Only a trimmed ASCII text shorter than the buffer is parsed, and from_chars must consume all
    // of it. "1.5e3" gives 1500, while " 12 " is trimmed to "12".
    text = text.trimmed();
    char buffer[64];
    if (text.isEmpty() || text.size() >= static_cast<qsizetype>(sizeof buffer))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128)
            return false;
        buffer[i] = static_cast<char>(c);
    }
    const char* end = buffer + text.size();
    const auto [stop, ec] = std::from_chars(buffer, end, value);
    // from_chars also reads "inf" and "nan", which no cell of a workbook holds.
    return ec == std::errc() && stop == end && std::isfinite(value);
}

bool ReadSheet(const std::string& bytes, const std::string& part, const std::vector<std::string>& shared,
               XlsxSheet& sheet, std::string& error)
{
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    int rowNumber = 0;
    // fail sets a message naming the part and the fault and returns false, so each check can
    // return fail(...).
    const auto fail = [&](const std::string& what) {
        error = "엑셀 파일의 " + part + " 이(가) 손상되었습니다 (" + what + ")";
        return false;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            // A row without an r attribute follows the previous one, with the first such row being
            // row 1.
            int number = rowNumber + 1;
            if (!r.isEmpty()) {
                bool ok = false;
                number = r.toInt(&ok);
                if (!ok || number < 1 || number > kMaxRows)
                    return fail("행 번호 " + Utf8(r));
            }
            // Row numbers must rise strictly. This lets XlsxRow lookups and callers rely on the
            // order.
            if (number <= rowNumber)
                return fail("행 순서");
            rowNumber = number;
            sheet.rows.push_back({number, {}});
        } else if (xml.name() == u"c") {
            if (sheet.rows.empty())
                return fail("행 밖의 칸");
            XlsxRow& row = sheet.rows.back();
            XlsxCell cell;
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView ref = attributes.value(QLatin1String("r"));
            const int previous = row.cells.empty() ? -1 : row.cells.back().column;
            if (ref.isEmpty()) {
                // A cell without r takes the column after the previous cell in the row, or column
                // 0 for the first cell.
                cell.column = previous + 1;
            } else {
                int refRow = 0;
                // A cell's reference must name its own row. For example, "B7" inside row 8 is
                // refused.
                if (!ParseReference(ref, cell.column, refRow) || refRow != row.number)
                    return fail("칸 주소 " + Utf8(ref));
            }
            // Columns must rise within a row. The upper bound catches a column reached by counting
            // on from XFD without a reference.
            if (cell.column <= previous || cell.column >= kMaxColumns)
                return fail("칸 순서 " + Utf8(ref));
            const QStringView type = attributes.value(QLatin1String("t"));
            QString value;
            bool hasValue = false;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    if (xml.name() == u"v") {
                        value = xml.readElementText();
                        hasValue = true;
                    } else if (xml.name() == u"is") {
                        value = ReadStringItem(xml);
                        hasValue = true;
                    } else {
                        // Other children, such as a formula f, are skipped. Only the cached value
                        // v or an inline string is used.
                        xml.skipCurrentElement();
                    }
                } else if (token == QXmlStreamReader::EndElement && xml.name() == u"c") {
                    break;
                }
            }
            if (XmlFailed(xml, part, error))
                return false;
            // A cell with no value, such as a styled empty cell, is dropped, so Cell() returns
            // null for it.
            if (!hasValue)
                continue;
            // For shared strings the value is an index into shared, and one past the end is
            // refused.
            if (type == u"s") {
                bool ok = false;
                const qulonglong index = value.toULongLong(&ok);
                if (!ok || index >= shared.size())
                    return fail("공유 문자열 번호 " + value.toStdString());
                cell.text = shared[static_cast<std::size_t>(index)];
            } else if (type == u"inlineStr" || type == u"str" || type == u"d") {
                cell.text = value.toStdString();
            } else if (type == u"b") {
                cell.kind = XlsxCell::Kind::Boolean;
                // A Boolean keeps its text and sets the number to 1 only for "1", anything else
                // giving 0.
                cell.number = value.trimmed() == u"1" ? 1 : 0;
                cell.text = value.toStdString();
            } else if (type == u"e") {
                cell.kind = XlsxCell::Kind::Error;
                cell.text = value.toStdString();
            } else if (type.isEmpty() || type == u"n") {
                cell.kind = XlsxCell::Kind::Number;
                if (!ReadNumber(value, cell.number))
                    return fail("숫자 " + value.left(20).toStdString());
                // A number keeps its trimmed text too. ReadNumber has already accepted only ASCII,
                // so the Latin-1 conversion loses nothing.
                cell.text = value.trimmed().toLatin1().toStdString();
            } else {
                return fail("칸 형식 " + type.toString().toStdString());
            }
            row.cells.push_back(std::move(cell));
        }
    }
    return !XmlFailed(xml, part, error);
}

// The target of a relationship, as a part name of the package: relative to the folder of the part
// that names it, or absolute from the package root.
std::string ResolveTarget(const std::string& base, const std::string& target)
{
    // For example, base "xl/workbook.xml" with "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", "../x.xml" gives "x.xml", and "/xl/a.xml" gives "xl/a.xml".
    const std::string joined =
        !target.empty() && target[0] == '/' ? target.substr(1) : base.substr(0, base.rfind('/') + 1) + target;
    std::vector<std::string> segments;
    std::size_t start = 0;
    // start may equal the size so that the last segment, after the final slash, is still read.
    while (start <= joined.size()) {
        const std::size_t slash = std::min(joined.find('/', start), joined.size());
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            // A ".." at the root is dropped rather than climbing out of the package.
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string path;
    for (const std::string& segment : segments)
        path += (path.empty() ? "" : "/") + segment;
    return path;
}

bool ReadRelations(const Package& zip, const std::string& part, std::map<std::string, std::string>& targets,
                   std::string& error)
{
    // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels". If that part is
    // absent, reading fails with Read's error.
    const std::string relsPart = part.substr(0, part.rfind('/') + 1) + "_rels/" + part.substr(part.rfind('/') + 1) + ".rels";
    std::string bytes;
    if (!zip.Read(relsPart, bytes, error))
        return false;
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
            const QXmlStreamAttributes a = xml.attributes();
            // External targets are links outside the package, not parts, so they are left out of
            // the map.
            if (a.value(QLatin1String("TargetMode")) == u"External")
                continue;
            // A repeated Id keeps the last target read.
            targets[a.value(QLatin1String("Id")).toString().toStdString()] =
                ResolveTarget(part, a.value(QLatin1String("Target")).toString().toStdString());
        }
    }
    return !XmlFailed(xml, relsPart, error);
}

// Compound files (old .xls, and the encrypted container of a password-protected .xlsx) start
// with D0 CF 11 E0 A1 B1 1A E1; the encrypted one holds a stream named "EncryptionInfo".
bool IsCompoundFile(const std::string& bytes)
{
    return bytes.size() >= 8 && bytes.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") == 0;
}

bool HasEncryptionStream(const std::string& bytes)
{
    // Directory entries in a compound file store names as UTF-16LE, so each ASCII letter is
    // followed by a zero byte. The name is built once and searched for in the raw bytes.
    static const std::string name = [] {
        std::string s;
        for (char c : std::string("EncryptionInfo")) {
            s += c;
            s += '\0';
        }
        return s;
    }();
    return bytes.find(name) != std::string::npos;
}

} // namespace

const XlsxCell* XlsxRow::Cell(int column) const
{
    // This is a binary search, which relies on the ascending columns that ReadSheet enforces.
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const XlsxCell& c, int col) { return c.column < col; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
}

int ColumnIndex(std::string_view letters)
{
    if (letters.empty() || letters.size() > 3)
        return -1;
    int n = 0;
    for (char c : letters) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            return -1;
        n = n * 26 + (c - 'A' + 1);
    }
    return n <= kMaxColumns ? n - 1 : -1;
}

bool ReadXlsxFile(const std::string& path, XlsxWorkbook& book, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": 파일을 열 수 없습니다";
        return false;
    }
    // The whole file is read into memory, which the zip buffer source then reads without copying.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + ": 파일을 읽을 수 없습니다";
        return false;
    }
    if (!ReadXlsxBytes(bytes, book, error)) {
        // The path is put before the error from the byte reader, so messages name the file.
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool ReadXlsxBytes(const std::string& bytes, XlsxWorkbook& book, std::string& error)
{
    // The book is cleared first. A failure part-way can still leave the sheets read before it.
    book = {};
    // Compound files are refused with advice that fits their kind: an encrypted workbook or an old
    // .xls.
    if (IsCompoundFile(bytes)) {
        error = HasEncryptionStream(bytes) ? "암호로 보호된 엑셀 파일은 읽을 수 없습니다. 암호를 풀고 저장한 뒤 다시 가져오십시오"
                                           : "옛 엑셀 형식(.xls)은 읽을 수 없습니다. 엑셀에서 .xlsx로 저장한 뒤 다시 가져오십시오";
        return false;
    }
    if (bytes.size() < 4 || bytes.compare(0, 2, "PK") != 0) {
        error = kNotWorkbook;
        return false;
    }
    Package zip;
    if (!zip.Open(bytes, error))
        return false;

    // The workbook part: named by the package relationships, usually xl/workbook.xml.
    std::string workbookPart = "xl/workbook.xml";
    {
        std::string rels;
        std::string ignored;
        // Errors while reading the package relationships are ignored, and the default workbook
        // part is kept. The last officeDocument relationship found wins.
        if (zip.Read("_rels/.rels", rels, ignored)) {
            QXmlStreamReader xml(QByteArray::fromRawData(rels.data(), static_cast<qsizetype>(rels.size())));
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship" &&
                    xml.attributes().value(QLatin1String("Type")).endsWith(u"/officeDocument"))
                    workbookPart = ResolveTarget("", xml.attributes().value(QLatin1String("Target")).toString().toStdString());
        }
    }
    if (!zip.Has(workbookPart)) {
        error = kNotWorkbook;
        return false;
    }
    std::string bytesOfPart;
    if (!zip.Read(workbookPart, bytesOfPart, error))
        return false;
    std::vector<SheetRef> refs;
    {
        QXmlStreamReader xml(QByteArray::fromRawData(bytesOfPart.data(), static_cast<qsizetype>(bytesOfPart.size())));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                const QXmlStreamAttributes a = xml.attributes();
                QString rel;
                // The sheet's relationship attribute is matched by local name "id", whatever
                // prefix the file gives its namespace.
                for (const QXmlStreamAttribute& attribute : a)
                    if (attribute.name() == u"id")
                        rel = attribute.value().toString();
                refs.push_back({a.value(QLatin1String("name")).toString().toStdString(), rel.toStdString()});
            }
        }
        if (XmlFailed(xml, workbookPart, error))
            return false;
    }
    std::map<std::string, std::string> targets;
    if (!ReadRelations(zip, workbookPart, targets, error))
        return false;

    std::vector<std::string> shared;
    // Shared strings are taken from the workbook's own folder rather than through a relationship.
    // A workbook without that part simply has none.
    const std::string sharedPart = workbookPart.substr(0, workbookPart.rfind('/') + 1) + "sharedStrings.xml";
    if (zip.Has(sharedPart)) {
        if (!zip.Read(sharedPart, bytesOfPart, error) || !ReadSharedStrings(bytesOfPart, shared, error))
            return false;
    }
    for (const SheetRef& ref : refs) {
        const auto target = targets.find(ref.relation);
        // Chart sheets and dialog sheets have no cells; a sheet without its part is damage.
        if (target == targets.end() || !zip.Has(target->second)) {
            error = "엑셀 파일이 손상되었습니다 (시트 " + ref.name + " 이(가) 없습니다)";
            return false;
        }
        // Chart sheets exist as parts but have no cells, so they are skipped rather than parsed.
        if (target->second.find("chartsheets/") != std::string::npos)
            continue;
        XlsxSheet sheet;
        sheet.name = ref.name;
        // bytesOfPart is reused for each sheet. Its previous contents are cleared by Read before
        // the new part is loaded.
        if (!zip.Read(target->second, bytesOfPart, error) || !ReadSheet(bytesOfPart, target->second, shared, sheet, error))
            return false;
        book.sheets.push_back(std::move(sheet));
    }
    // A workbook whose only sheets were chart sheets ends up here too.
    if (book.sheets.empty()) {
        error = "엑셀 파일에 시트가 없습니다";
        return false;
    }
    return true;
}

} // namespace exchange
