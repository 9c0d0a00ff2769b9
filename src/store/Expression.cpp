/*
 * Compiles xBase-style expression text against a table's field descriptors into a tree of nodes,
 * then evaluates that tree against the raw bytes of one record. Parser is a recursive-descent
 * parser that checks operand types while it builds, so each node's Type is fixed at compile time
 * and no Eval checks types again. Each node writes its result into a Value whose text is a view
 * into the record, a literal or the Value's own buffer, so a record must stay alive while texts
 * read from it are used. Text "=" reads the shared Exact switch from Engine() on every evaluation.
 * RequiredPrefix and LeadingField inspect the compiled tree for a fixed prefix that a text field
 * must carry for the expression to hold.
 */
#include "store/Expression.h"

#include "store/DecimalText.h"
#include "store/EngineSettings.h"
#include "store/FilePath.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>

namespace store {

// One function-local static, built on the first call, so every caller reads and writes the same
// settings object.
EngineSettings& Engine()
{
    static EngineSettings settings;
    return settings;
}

namespace {

// Only spaces are trimmed; tabs and other blanks stay.
std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

// A number from an expression as an integer in [low, high]; NaN gives low.
long ClampToLong(double v, long low, long high)
{
    // The negated test is what sends NaN to `low`: every comparison with NaN is false, so !(v >=
    // low) holds.
    if (!(v >= static_cast<double>(low)))
        return low;
    if (v > static_cast<double>(high))
        return high;
    // Truncates toward zero: 2.9 gives 2 and -0.5 gives 0.
    return static_cast<long>(v);
}

// "=" on texts under the Exact switch.
bool TextEquals(std::string_view a, std::string_view b, bool exact)
{
    // Under Exact, trailing blanks on either side are ignored: "KIM  " equals "KIM".
    if (exact)
        return TrimRight(a) == TrimRight(b);
    // Without Exact the right side only has to be a prefix of the left, so the order matters:
    // "ABC" = "AB" is true, "AB" = "ABC" is false, and anything equals "".
    if (b.empty())
        return true;
    return a.size() >= b.size() && a.substr(0, b.size()) == b;
}

// The value of one node for one record. Texts are views into the record, into a literal, or into
// `own` when the node had to build them.
struct Value {
    // Only the member that matches the producing node's Type is meaningful; the others keep
    // whatever was there before.
    std::string_view text;
    std::string own;
    double number = 0;
    bool logical = false;

    // `text` then views `own`, so the view is valid only while this Value lives unmoved and
    // uncopied; nodes therefore evaluate children into local Values and copy what they keep into
    // `out`.
    void setOwn(std::string s)
    {
        own = std::move(s);
        text = own;
    }
};

} // namespace

// `type` is set once by the parser and decides which Value member Eval fills and which member
// callers read.
struct Expression::Node {
    explicit Node(Type t) : type(t) {}
    virtual ~Node() = default;
    virtual void Eval(const char* record, Value& out) const = 0;
    Type type;
};

namespace {

using Node = Expression::Node;
using Type = Expression::Type;
using NodePtr = std::unique_ptr<Node>;

struct TextLiteral : Node {
    explicit TextLiteral(std::string v) : Node(Type::Text), value(std::move(v)) {}
    // The view points into `value`, so it lives as long as the compiled tree.
    void Eval(const char*, Value& out) const override { out.text = value; }
    std::string value;
};

struct NumberLiteral : Node {
    explicit NumberLiteral(double v) : Node(Type::Number), value(v) {}
    void Eval(const char*, Value& out) const override { out.number = value; }
    double value;
};

struct LogicalLiteral : Node {
    explicit LogicalLiteral(bool v) : Node(Type::Logical), value(v) {}
    void Eval(const char*, Value& out) const override { out.logical = value; }
    bool value;
};

struct FieldRef : Node {
    // Offset and width are copied out of the descriptor so that evaluation never reads the field
    // list again.
    FieldRef(Type t, int i, const DbfField& f) : Node(t), index(i), offset(f.offset), width(f.width), fieldType(f.type) {}
    void Eval(const char* record, Value& out) const override
    {
        // Offsets count from the record's first byte, the deletion flag, as in DbfField.
        const std::string_view bytes(record + offset, static_cast<std::size_t>(width));
        switch (type) {
        case Type::Text:
            out.text = bytes;
            break;
        case Type::Number:
            // A numeric field that ParseNumericField refuses, such as one holding stars or commas,
            // counts as 0 here rather than failing the evaluation.
            if (!ParseNumericField(bytes, out.number))
                out.number = 0;
            break;
        case Type::Logical:
            // Only T, t, Y or y in the first byte reads as true; a blank, '?' or any other byte
            // reads as false.
            out.logical = bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y';
            break;
        }
    }
    int index;
    int offset;
    int width;
    char fieldType;
};

struct Negate : Node {
    explicit Negate(NodePtr o) : Node(Type::Number), operand(std::move(o)) {}
    void Eval(const char* record, Value& out) const override
    {
        operand->Eval(record, out);
        out.number = -out.number;
    }
    NodePtr operand;
};

struct Concat : Node {
    Concat(NodePtr l, NodePtr r) : Node(Type::Text), left(std::move(l)), right(std::move(r)) {}
    void Eval(const char* record, Value& out) const override
    {
        // Each side gets a fresh Value because its text may view that Value's own buffer.
        Value a;
        Value b;
        left->Eval(record, a);
        right->Eval(record, b);
        std::string s;
        s.reserve(a.text.size() + b.text.size());
        s.append(a.text);
        s.append(b.text);
        // The joined text is new, so it is stored in `out.own`.
        out.setOwn(std::move(s));
    }
    NodePtr left, right;
};

struct Arithmetic : Node {
    Arithmetic(char o, NodePtr l, NodePtr r) : Node(Type::Number), op(o), left(std::move(l)), right(std::move(r)) {}
    void Eval(const char* record, Value& out) const override
    {
        Value a;
        Value b;
        left->Eval(record, a);
        right->Eval(record, b);
        // ParseSum builds this node only for '+' and '-', so any other op cannot occur.
        out.number = op == '+' ? a.number + b.number : a.number - b.number;
    }
    char op;
    NodePtr left, right;
};

enum class CompareOp { Equal, ExactEqual, NotEqual };

struct Compare : Node {
    Compare(CompareOp o, NodePtr l, NodePtr r) : Node(Type::Logical), op(o), left(std::move(l)), right(std::move(r)) {}
    void Eval(const char* record, Value& out) const override
    {
        Value a;
        Value b;
        left->Eval(record, a);
        right->Eval(record, b);
        bool equal = false;
        // The parser refuses comparisons of differing types, so the left type decides for both
        // sides.
        switch (left->type) {
        case Type::Text:
            // "==" compares bytes exactly, trailing blanks included, and ignores Exact; "=" and
            // "<>" go through TextEquals, so a 10-wide NAME holding "KIM" plus blanks = "KIM" is
            // true either way.
            equal = op == CompareOp::ExactEqual ? a.text == b.text : TextEquals(a.text, b.text, Engine().exact);
            break;
        case Type::Number:
            // Numbers compare exactly as doubles, with no tolerance.
            equal = a.number == b.number;
            break;
        case Type::Logical:
            equal = a.logical == b.logical;
            break;
        }
        out.logical = op == CompareOp::NotEqual ? !equal : equal;
    }
    CompareOp op;
    NodePtr left, right;
};

struct Logic : Node {
    Logic(bool isAnd, NodePtr l, NodePtr r) : Node(Type::Logical), conjunction(isAnd), left(std::move(l)), right(std::move(r)) {}
    void Eval(const char* record, Value& out) const override
    {
        // The left value goes straight into `out`; when it already decides the result it stays
        // there, otherwise the right operand's value overwrites it and is the result.
        left->Eval(record, out);
        if (out.logical != conjunction)
            return; // .and. stops at false, .or. at true
        right->Eval(record, out);
    }
    bool conjunction;
    NodePtr left, right;
};

struct Not : Node {
    explicit Not(NodePtr o) : Node(Type::Logical), operand(std::move(o)) {}
    void Eval(const char* record, Value& out) const override
    {
        operand->Eval(record, out);
        out.logical = !out.logical;
    }
    NodePtr operand;
};

struct SubStr : Node {
    SubStr(NodePtr s, NodePtr st, NodePtr c) : Node(Type::Text), text(std::move(s)), start(std::move(st)), count(std::move(c)) {}
    void Eval(const char* record, Value& out) const override
    {
        Value s;
        Value st;
        text->Eval(record, s);
        start->Eval(record, st);
        // The start is clamped to ±100000 and is 1-based; for "ABCDE" a start of -2 gives from 4
        // and the piece "DE", while a start of 0 is raised to 1.
        long from = ClampToLong(st.number, -100000, 100000);
        const long size = static_cast<long>(s.text.size());
        if (from < 0)
            from = size + from + 1; // a negative start counts from the end
        if (from < 1)
            from = 1;
        // With no count the piece runs to the end of the text.
        long n = size - from + 1;
        if (count) {
            Value c;
            count->Eval(record, c);
            // A NaN or negative count gives 0 and so an empty piece.
            n = std::min(n, ClampToLong(c.number, 0, 100000));
        }
        std::string_view piece;
        // A start beyond the end leaves the piece empty.
        if (from <= size && n > 0)
            piece = s.text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(n));
        // When the source text was built into `s.own`, the piece views a Value that dies on
        // return, so it is copied; otherwise it views the record or a literal, which outlive this
        // call.
        if (!s.own.empty())
            out.setOwn(std::string(piece));
        else
            out.text = piece;
    }
    // SubStr(field, 1, k): the first k characters of a field.
    int PrefixField(std::size_t& length) const
    {
        // Recognised only when the text is a field reference and both start and count are number
        // literals with start exactly 1 and count at least 1; SubStr(NAME,1,3.7) gives length 3.
        // Otherwise -1 is returned and `length` is left untouched.
        const auto* field = dynamic_cast<const FieldRef*>(text.get());
        const auto* from = dynamic_cast<const NumberLiteral*>(start.get());
        const auto* n = dynamic_cast<const NumberLiteral*>(count.get());
        if (!field || !from || !n || from->value != 1 || n->value < 1)
            return -1;
        length = static_cast<std::size_t>(ClampToLong(n->value, 1, 100000));
        return field->index;
    }
    NodePtr text, start, count;
};

struct Str : Node {
    Str(NodePtr n, NodePtr l, NodePtr d) : Node(Type::Text), number(std::move(n)), length(std::move(l)), decimals(std::move(d)) {}
    void Eval(const char* record, Value& out) const override
    {
        Value n;
        number->Eval(record, n);
        // Width 10 and no decimals are the defaults when the arguments are absent.
        int width = 10;
        int places = 0;
        if (length) {
            Value l;
            length->Eval(record, l);
            width = static_cast<int>(ClampToLong(l.number, 1, 255));
        }
        if (decimals) {
            Value d;
            decimals->Eval(record, d);
            places = static_cast<int>(ClampToLong(d.number, 0, 15));
        }
        // A whole number without decimals (every sequence number of an index key) is written
        // straight into its padded text, as FixedDecimal would write it.
        char buffer[24];
        std::string formatted;
        std::string_view digits;
        // Fast path for whole numbers; it gives the same digits FixedDecimal would, e.g. 42 gives
        // "42".
        if (places == 0 && std::fabs(n.number) < 1e15 && n.number == std::trunc(n.number)) {
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(n.number));
            digits = std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer));
        } else {
            formatted = FixedDecimal(n.number, places);
            digits = formatted;
        }
        std::string text;
        // The width counts sign, digits and point: Str(42,5) gives "   42", Str(3.14159,6,2) gives
        // "  3.14", and Str(123456,4) gives "****".
        if (static_cast<int>(digits.size()) > width) {
            text.assign(static_cast<std::size_t>(width), '*'); // str() shows an overflow as stars
        } else {
            text.reserve(static_cast<std::size_t>(width));
            text.append(static_cast<std::size_t>(width) - digits.size(), ' ');
            text.append(digits);
        }
        out.setOwn(std::move(text));
    }
    NodePtr number, length, decimals;
};

enum class TextFunction { RTrim, LTrim, AllTrim, Upper };

struct TextFunc : Node {
    TextFunc(TextFunction f, NodePtr a) : Node(Type::Text), function(f), arg(std::move(a)) {}
    void Eval(const char* record, Value& out) const override
    {
        Value a;
        arg->Eval(record, a);
        // The trims return views into `a.text`, which may live in a's own buffer, so every result
        // is copied into `out` before return.
        std::string_view s = a.text;
        switch (function) {
        case TextFunction::RTrim:
            s = TrimRight(s);
            break;
        case TextFunction::LTrim:
            s = TrimLeft(s);
            break;
        case TextFunction::AllTrim:
            s = TrimLeft(TrimRight(s));
            break;
        case TextFunction::Upper: {
            // Only ASCII a-z are changed; every other byte, including those of multibyte text,
            // stays as it is.
            std::string u(s);
            for (char& c : u)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            out.setOwn(std::move(u));
            return;
        }
        }
        out.setOwn(std::string(s));
    }
    TextFunction function;
    NodePtr arg;
};

// The number at the start of a text, as Val reads it: leading blanks, an optional sign, digits with
// at most one "."; 0 when there is none. The point is "." whatever the C library's locale says.
double LeadingNumber(std::string_view text)
{
    // All blanks, or an empty text, give 0.
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos)
        return 0;
    bool negative = false;
    // The sign is handled here because std::from_chars does not accept a leading '+'; a blank
    // after the sign, as in "- 3", gives 0.
    if (text[at] == '-' || text[at] == '+') {
        negative = text[at] == '-';
        ++at;
    }
    double value = 0;
    // Reads digits with at most one point and stops at the first other character, so "12.5kg"
    // gives 12.5; any failure, including a value out of range, gives 0.
    const auto read = std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::fixed);
    if (read.ec != std::errc())
        return 0;
    return negative ? -value : value;
}

struct Val : Node {
    explicit Val(NodePtr a) : Node(Type::Number), arg(std::move(a)) {}
    void Eval(const char* record, Value& out) const override
    {
        Value a;
        arg->Eval(record, a);
        out.number = LeadingNumber(a.text);
    }
    NodePtr arg;
};

// The type word used in the parser's type-mismatch messages.
const char* TypeName(Type t)
{
    switch (t) {
    case Type::Text:
        return "문자";
    case Type::Number:
        return "숫자";
    case Type::Logical:
        return "논리";
    }
    return "";
}

class Parser {
public:
    // Holds a reference to `fields`, so the vector must outlive the parser; Compile keeps both
    // within one call.
    Parser(std::string_view text, const std::vector<DbfField>& fields) : m_text(text), m_fields(fields) {}

    NodePtr Parse()
    {
        // Over-long texts are refused before any parsing; the error then reports position 1001.
        if (m_text.size() > kMaxLength) {
            m_pos = kMaxLength;
            return Fail("식이 너무 깁니다");
        }
        NodePtr root = ParseOr();
        // After a complete expression only blanks may remain: "A B" fails at B.
        if (!m_failed && Peek() != '\0')
            Fail("식의 끝에 알 수 없는 내용이 있습니다");
        return m_failed ? nullptr : std::move(root);
    }
    bool failed() const { return m_failed; }
    const std::vector<int>& used() const { return m_used; }
    const std::string& error() const { return m_error; }
    std::size_t errorPosition() const { return m_errorPosition; }

private:
    void SkipBlanks()
    {
        // Blanks are spaces and tabs.
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    char Peek()
    {
        SkipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }
    // Matches the token letter by letter ignoring case, so ".and." also accepts ".AND."; it does
    // not look at what follows the token.
    bool Accept(std::string_view token)
    {
        SkipBlanks();
        if (m_text.size() - m_pos < token.size())
            return false;
        for (std::size_t i = 0; i < token.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(m_text[m_pos + i])) != std::toupper(static_cast<unsigned char>(token[i])))
                return false;
        m_pos += token.size();
        return true;
    }
    // Only the first failure is recorded, with its 1-based position in the message; later calls
    // made while the recursion unwinds keep it. Returning nullptr lets callers write `return
    // Fail(...)`.
    NodePtr Fail(const std::string& message)
    {
        if (!m_failed) {
            m_failed = true;
            m_error = message + " (위치 " + std::to_string(m_pos + 1) + ")";
            m_errorPosition = m_pos;
        }
        return nullptr;
    }
    bool Expect(Type actual, Type wanted, const char* what)
    {
        if (actual == wanted)
            return true;
        Fail(std::string(what) + "에는 " + TypeName(wanted) + " 값이 필요합니다");
        return false;
    }

    // <or> = <and> {".or." <and>}
    NodePtr ParseOr()
    {
        NodePtr left = ParseAnd();
        // A null `left` ends the loop, so a failure below propagates as nullptr; the loop builds
        // left-associative trees: a .or. b .or. c becomes Logic(Logic(a,b),c).
        while (left && Accept(".or.")) {
            NodePtr right = ParseAnd();
            if (!right || !Expect(left->type, Type::Logical, ".or.") || !Expect(right->type, Type::Logical, ".or."))
                return nullptr;
            left = std::make_unique<Logic>(false, std::move(left), std::move(right));
        }
        return left;
    }

    // <and> = <not> {".and." <not>}
    NodePtr ParseAnd()
    {
        NodePtr left = ParseNot();
        while (left && Accept(".and.")) {
            NodePtr right = ParseNot();
            if (!right || !Expect(left->type, Type::Logical, ".and.") || !Expect(right->type, Type::Logical, ".and."))
                return nullptr;
            left = std::make_unique<Logic>(true, std::move(left), std::move(right));
        }
        return left;
    }

    // Nesting is bounded so that a hostile text cannot exhaust the stack.
    struct Depth {
        // The constructor counts one level on entry and the destructor gives it back on every
        // return path.
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
        int& depth;
    };

    // <not> = (".not." | "!") <not> | <compare>
    NodePtr ParseNot()
    {
        Depth guard(m_depth);
        // Every parenthesis level passes through both ParseNot and ParsePrimary, so it uses two of
        // the 64 levels.
        if (m_depth > kMaxDepth)
            return Fail("식이 너무 깊게 중첩되어 있습니다");
        SkipBlanks();
        // A '!' starts a negation only when no '=' follows, so "!=" is left for ParseCompare as
        // not-equal.
        if (Accept(".not.") || (Peek() == '!' && (m_pos + 1 >= m_text.size() || m_text[m_pos + 1] != '=') && Accept("!"))) {
            NodePtr operand = ParseNot();
            if (!operand || !Expect(operand->type, Type::Logical, ".not."))
                return nullptr;
            return std::make_unique<Not>(std::move(operand));
        }
        return ParseCompare();
    }

    // <compare> = <sum> [("==" | "=" | "<>" | "#" | "!=") <sum>]
    NodePtr ParseCompare()
    {
        NodePtr left = ParseSum();
        if (!left)
            return nullptr;
        CompareOp op;
        // "==" is tried before "=" so that it is not read as "=" followed by a stray "=". Only one
        // comparison is taken: in "a = b = c" the rest "= c" fails at the end of Parse.
        if (Accept("=="))
            op = CompareOp::ExactEqual;
        else if (Accept("="))
            op = CompareOp::Equal;
        else if (Accept("<>") || Accept("#") || Accept("!="))
            op = CompareOp::NotEqual;
        else
            return left;
        NodePtr right = ParseSum();
        if (!right)
            return nullptr;
        // Types must match on both sides; "=" on two logicals is allowed.
        if (left->type != right->type)
            return Fail("비교하는 두 값의 형식이 다릅니다");
        return std::make_unique<Compare>(op, std::move(left), std::move(right));
    }

    // <sum> = <primary> {("+" | "-") <primary>}
    NodePtr ParseSum()
    {
        NodePtr left = ParsePrimary();
        while (left) {
            // Peek has skipped blanks, so m_pos is on the operator and the increment consumes
            // exactly it; "a - -b" reaches Negate through ParsePrimary.
            char op = Peek();
            if (op != '+' && op != '-')
                break;
            ++m_pos;
            NodePtr right = ParsePrimary();
            if (!right)
                return nullptr;
            // Text plus text concatenates, number plus or minus number is arithmetic; text minus
            // text and any logical operand are refused.
            if (left->type != right->type || left->type == Type::Logical ||
                (op == '-' && left->type == Type::Text))
                return Fail(std::string("'") + op + "'의 두 값의 형식이 맞지 않습니다");
            if (left->type == Type::Text)
                left = std::make_unique<Concat>(std::move(left), std::move(right));
            else
                left = std::make_unique<Arithmetic>(op, std::move(left), std::move(right));
        }
        return left;
    }

    // <primary> = text | number | "-" <primary> | ".T." | ".F." | name "(" [<or> {"," <or>}] ")" | name
    //             | "(" <or> ")"
    NodePtr ParsePrimary()
    {
        Depth guard(m_depth);
        if (m_depth > kMaxDepth)
            return Fail("식이 너무 깊게 중첩되어 있습니다");
        const char c = Peek();
        // Unary minus binds to one primary: "-a+b" is (-a)+b.
        if (c == '-') {
            ++m_pos;
            NodePtr operand = ParsePrimary();
            if (!operand || !Expect(operand->type, Type::Number, "'-'"))
                return nullptr;
            return std::make_unique<Negate>(std::move(operand));
        }
        if (c == '"' || c == '\'') {
            // No escapes: the text ends at the next quote of the same kind, so the other kind may
            // appear inside, as in "it's".
            const std::size_t close = m_text.find(c, m_pos + 1);
            if (close == std::string_view::npos)
                return Fail("따옴표가 닫히지 않았습니다");
            std::string value(m_text.substr(m_pos + 1, close - m_pos - 1));
            m_pos = close + 1;
            return std::make_unique<TextLiteral>(std::move(value));
        }
        // A number starts with a digit or with '.' followed by a digit, which keeps ".T." and
        // ".and." out of this branch.
        if ((c >= '0' && c <= '9') || (c == '.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] >= '0' && m_text[m_pos + 1] <= '9')) {
            std::size_t end = m_pos;
            // The whole run of digits and points is consumed and LeadingNumber reads its value.
            while (end < m_text.size() && ((m_text[end] >= '0' && m_text[end] <= '9') || m_text[end] == '.'))
                ++end;
            const double value = LeadingNumber(m_text.substr(m_pos, end - m_pos));
            m_pos = end;
            return std::make_unique<NumberLiteral>(value);
        }
        // .Y. and .N. are accepted as .T. and .F.
        if (Accept(".T.") || Accept(".Y."))
            return std::make_unique<LogicalLiteral>(true);
        if (Accept(".F.") || Accept(".N."))
            return std::make_unique<LogicalLiteral>(false);
        if (c == '(') {
            ++m_pos;
            NodePtr inner = ParseOr();
            if (!inner)
                return nullptr;
            if (Peek() != ')')
                return Fail("')'가 필요합니다");
            ++m_pos;
            return inner;
        }
        // A name is a letter or underscore followed by letters, digits or underscores; it is
        // upper-cased, and it is a call when '(' follows, even after blanks.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = m_pos;
            while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
                ++m_pos;
            const std::string name = UpperAscii(std::string(m_text.substr(start, m_pos - start)));
            if (Peek() == '(') {
                ++m_pos;
                return ParseCall(name, start);
            }
            return ParseField(name, start);
        }
        if (c == '\0')
            return Fail("식이 완결되지 않았습니다");
        return Fail(std::string("알 수 없는 문자 '") + c + "'");
    }

    NodePtr ParseField(const std::string& name, std::size_t start)
    {
        // The upper-cased name is compared exactly with the stored names.
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name != name)
                continue;
            // N and F fields are numbers, L is logical, and every other type, C and D included,
            // reads as text.
            Type t = Type::Text;
            if (m_fields[i].type == 'N' || m_fields[i].type == 'F')
                t = Type::Number;
            else if (m_fields[i].type == 'L')
                t = Type::Logical;
            // Each referenced field is listed once, in order of first use.
            if (std::find(m_used.begin(), m_used.end(), static_cast<int>(i)) == m_used.end())
                m_used.push_back(static_cast<int>(i));
            return std::make_unique<FieldRef>(t, static_cast<int>(i), m_fields[i]);
        }
        // The error points at the start of the unknown name, not past it.
        m_pos = start;
        return Fail("필드 " + name + "이(가) 없습니다");
    }

    NodePtr ParseCall(const std::string& name, std::size_t start)
    {
        std::vector<NodePtr> args;
        // An empty list "()" is accepted here; the argument checks below then refuse it for every
        // known function.
        if (Peek() == ')') {
            ++m_pos;
        } else {
            for (;;) {
                NodePtr arg = ParseOr();
                if (!arg)
                    return nullptr;
                args.push_back(std::move(arg));
                if (Peek() == ',') {
                    ++m_pos;
                    continue;
                }
                if (Peek() != ')')
                    return Fail("')'가 필요합니다");
                ++m_pos;
                break;
            }
        }
        // The required arguments must have exactly these types in order, followed by up to
        // `optional` more, each of which must be a number.
        auto argsAre = [&](std::initializer_list<Type> required, std::size_t optional) {
            const std::size_t n = required.size();
            if (args.size() < n || args.size() > n + optional)
                return false;
            std::size_t i = 0;
            for (Type t : required)
                if (args[i++]->type != t)
                    return false;
            for (; i < args.size(); ++i)
                if (args[i]->type != Type::Number)
                    return false;
            return true;
        };
        // Moves argument i out; a missing one gives nullptr, which SubStr and Str read as "not
        // given".
        auto arg = [&](std::size_t i) { return i < args.size() ? std::move(args[i]) : nullptr; };

        if (name == "SUBSTR" && argsAre({Type::Text, Type::Number}, 1))
            return std::make_unique<SubStr>(arg(0), arg(1), arg(2));
        if (name == "STR" && argsAre({Type::Number}, 2))
            return std::make_unique<Str>(arg(0), arg(1), arg(2));
        if ((name == "TRIM" || name == "RTRIM") && argsAre({Type::Text}, 0))
            return std::make_unique<TextFunc>(TextFunction::RTrim, arg(0));
        if (name == "LTRIM" && argsAre({Type::Text}, 0))
            return std::make_unique<TextFunc>(TextFunction::LTrim, arg(0));
        if (name == "ALLTRIM" && argsAre({Type::Text}, 0))
            return std::make_unique<TextFunc>(TextFunction::AllTrim, arg(0));
        if (name == "UPPER" && argsAre({Type::Text}, 0))
            return std::make_unique<TextFunc>(TextFunction::Upper, arg(0));
        if (name == "VAL" && argsAre({Type::Text}, 0))
            return std::make_unique<Val>(arg(0));
        // A known function with wrong arguments gets its own message, distinct from an unknown
        // name, and both point at the name.
        m_pos = start;
        static const char* known[] = {"SUBSTR", "STR", "TRIM", "RTRIM", "LTRIM", "ALLTRIM", "UPPER", "VAL"};
        for (const char* k : known)
            if (name == k)
                return Fail("함수 " + name + "의 인수가 올바르지 않습니다");
        return Fail("알 수 없는 함수 " + name);
    }

    static constexpr std::size_t kMaxLength = 1000;
    static constexpr int kMaxDepth = 64;

    std::string_view m_text;
    const std::vector<DbfField>& m_fields;
    int m_depth = 0;
    std::vector<int> m_used;
    std::size_t m_pos = 0;
    bool m_failed = false;
    std::string m_error;
    std::size_t m_errorPosition = 0;
};

// The prefix a comparison `field = "text"` or `SubStr(field,1,k) = "text"` demands of the field.
std::optional<std::string> ComparisonPrefix(const Node* node, int field, bool exact, int fieldWidth)
{
    // Only "=" and "==" with a text literal on the right are recognised; a literal on the left or
    // any other shape gives no prefix.
    const auto* cmp = dynamic_cast<const Compare*>(node);
    if (!cmp || cmp->op == CompareOp::NotEqual)
        return std::nullopt;
    const auto* literal = dynamic_cast<const TextLiteral*>(cmp->right.get());
    if (!literal)
        return std::nullopt;
    // With NAME 10 wide: NAME = "KIM" gives "KIM" without Exact and "KIM" plus seven blanks with
    // it, while NAME == "KIM" gives nothing because 3 differs from 10.
    std::size_t length = static_cast<std::size_t>(fieldWidth);
    if (const auto* ref = dynamic_cast<const FieldRef*>(cmp->left.get())) {
        if (ref->index != field)
            return std::nullopt;
    } else if (const auto* sub = dynamic_cast<const SubStr*>(cmp->left.get())) {
        if (sub->PrefixField(length) != field)
            return std::nullopt;
        // SubStr never yields more than the field holds, so a count beyond the width is cut to it.
        length = std::min(length, static_cast<std::size_t>(fieldWidth));
    } else {
        return std::nullopt;
    }
    std::string value = literal->value;
    if (cmp->op == CompareOp::ExactEqual) {
        if (value.size() != length)
            return std::nullopt; // matches nothing; left to the plain scan
        return value;
    }
    if (exact) {
        // Equal once trailing blanks are ignored: the compared piece is the text padded with blanks.
        std::string_view trimmed = TrimRight(value);
        if (trimmed.size() > length)
            return std::nullopt;
        std::string padded(trimmed);
        padded.append(length - trimmed.size(), ' ');
        return padded;
    }
    // Without Exact a literal longer than the compared piece cannot be a prefix of it, so no
    // prefix is returned.
    if (value.size() > length)
        return std::nullopt;
    return value;
}

} // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

std::unique_ptr<Expression> Expression::Compile(std::string_view text, const std::vector<DbfField>& fields,
                                                std::string& error, std::size_t* errorPosition)
{
    // The message quotes the whole expression; `errorPosition` is 0-based while the message shows
    // the 1-based position.
    Parser parser(text, fields);
    NodePtr root = parser.Parse();
    if (!root) {
        error = "식 \"" + std::string(text) + "\": " + parser.error();
        if (errorPosition)
            *errorPosition = parser.errorPosition();
        return nullptr;
    }
    std::unique_ptr<Expression> e(new Expression);
    e->m_text = std::string(text);
    e->m_root = std::move(root);
    // The indices of the fields the expression reads, once each.
    e->m_fields = parser.used();
    return e;
}

Expression::Type Expression::ResultType() const
{
    // Compile returns an Expression only with a root, so m_root is never null here.
    return m_root->type;
}

std::string Expression::EvaluateText(const char* record) const
{
    // Numbers become whole-number text rounded half away from zero (2.5 gives "3"), logicals "T"
    // or "F"; text is copied because it may view v.own.
    Value v;
    m_root->Eval(record, v);
    switch (m_root->type) {
    case Type::Text:
        return std::string(v.text);
    case Type::Number:
        return FixedDecimal(v.number, 0);
    case Type::Logical:
        return v.logical ? "T" : "F";
    }
    return {};
}

bool Expression::EvaluateLogical(const char* record) const
{
    Value v;
    m_root->Eval(record, v);
    // On a non-logical expression no node sets `logical`, so the default false is returned;
    // EvaluateNumber likewise gives 0 for text and logical results.
    return v.logical;
}

double Expression::EvaluateNumber(const char* record) const
{
    Value v;
    m_root->Eval(record, v);
    return v.number;
}

// Follows the left operand through concatenations: NAME + STR(ID) gives NAME's index, while
// STR(ID) + NAME or a non-text field gives -1.
int Expression::LeadingField() const
{
    const Node* node = m_root.get();
    while (const auto* concat = dynamic_cast<const Concat*>(node))
        node = concat->left.get();
    const auto* field = dynamic_cast<const FieldRef*>(node);
    return field && field->type == Type::Text ? field->index : -1;
}

std::optional<std::string> Expression::RequiredPrefix(int field, bool exact, bool& alone) const
{
    // The tree is flattened along .and. only; .or., .not. and everything else stay whole
    // conjuncts.
    alone = false;
    int width = -1;
    // The field width is needed to pad; find it on any reference to the field.
    std::vector<const Node*> pending{m_root.get()};
    std::vector<const Node*> conjuncts;
    while (!pending.empty()) {
        const Node* n = pending.back();
        pending.pop_back();
        if (const auto* logic = dynamic_cast<const Logic*>(n); logic && logic->conjunction) {
            pending.push_back(logic->left.get());
            pending.push_back(logic->right.get());
        } else {
            conjuncts.push_back(n);
        }
    }
    // The width comes from any comparison whose left side is the field or a SubStr of it; without
    // one there is nothing to pad.
    for (const Node* n : conjuncts) {
        const auto* cmp = dynamic_cast<const Compare*>(n);
        if (!cmp)
            continue;
        const Node* left = cmp->left.get();
        if (const auto* sub = dynamic_cast<const SubStr*>(left))
            left = sub->text.get();
        if (const auto* ref = dynamic_cast<const FieldRef*>(left); ref && ref->index == field)
            width = ref->width;
    }
    if (width < 0)
        return std::nullopt;
    // The first conjunct that yields a prefix wins; `alone` is true only when that comparison is
    // the whole expression, so no other condition remains: NAME = "KIM" .and. AGE = 30 gives the
    // prefix with `alone` false.
    for (const Node* n : conjuncts) {
        if (auto prefix = ComparisonPrefix(n, field, exact, width)) {
            alone = n == m_root.get();
            return prefix;
        }
    }
    return std::nullopt;
}

} // namespace store
