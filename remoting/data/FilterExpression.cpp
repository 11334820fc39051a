/*
 * Turns a filter text into a tree of conditions and tests single slots of a DataStore against it.
 * parse splits the text into tokens and builds the tree by recursive descent, bind resolves the
 * field names to column numbers and kinds, and matches walks the tree for one slot. bind must come
 * before matches, and again when the fields change, because the operands keep plain column
 * indexes. Syntax errors and unknown fields are thrown as DataError by parse and bind, while
 * evaluation makes a comparison of values that don't go together false. A blank text yields no
 * tree and matches every slot.
 */
#include "FilterExpression.h"

#include "DataError.h"
#include "DataStore.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <vector>

namespace kestrel {

namespace {

enum class Tok
{
    End,
    Ident,
    String,
    Number,
    LParen,
    RParen,
    Op,
    And,
    Or,
    Not,
    Null,
    True,
    False
};

struct Token
{
    Tok kind = Tok::End;
    QString text;
    double number = 0;
    int pos = 0;
};

// pos counts from 0 and the message from 1. As the function never returns, callers such as
// parseOperand can end on it without a return value.
[[noreturn]] void syntaxError(int pos, const QString& what)
{
    throw DataError(QStringLiteral("过滤条件有误（第%1个字符）：%2").arg(pos + 1).arg(what));
}

std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == QLatin1Char('(')) {
            t.kind = Tok::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = Tok::RParen;
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                // A doubled quote stands for one quote inside the string, so 'it''s' gives the
                // text it's; a single quote ends it.
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += s[i++];
            }
            if (!closed)
                syntaxError(t.pos, QStringLiteral("引号没有结束"));
            t.kind = Tok::String;
            t.text = text;
        } else if (c == QLatin1Char('[')) {
            // Brackets admit field names with spaces or names that are keywords, such as [and].
            // There is no escape, so a name containing a closing bracket cannot be written.
            const int close = int(s.indexOf(QLatin1Char(']'), i + 1));
            if (close < 0)
                syntaxError(t.pos, QStringLiteral("方括号没有结束"));
            t.kind = Tok::Ident;
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            if (t.text.isEmpty())
                syntaxError(t.pos, QStringLiteral("字段名为空"));
            i = close + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            // An exponent is taken only when a digit follows: 2e-3 is one number, while for 2e+
            // the scan stops after the 2 and the letter check below rejects the e.
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit())
                        ++j;
                }
            }
            bool ok = false;
            t.number = s.mid(i, j - i).toDouble(&ok);
            if (!ok)
                syntaxError(t.pos, QStringLiteral("数字“%1”无效").arg(s.mid(i, j - i)));
            if (j < n && (s[j].isLetter() || s[j] == QLatin1Char('_')))
                syntaxError(j, QStringLiteral("数字后面不能紧跟字母"));
            t.kind = Tok::Number;
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            t.text = s.mid(i, j - i);
            // Keywords match in any letter case, while text keeps the spelling as typed for field
            // names and messages.
            const QString lower = t.text.toLower();
            if (lower == QLatin1String("and"))
                t.kind = Tok::And;
            else if (lower == QLatin1String("or"))
                t.kind = Tok::Or;
            else if (lower == QLatin1String("not"))
                t.kind = Tok::Not;
            else if (lower == QLatin1String("null"))
                t.kind = Tok::Null;
            else if (lower == QLatin1String("true"))
                t.kind = Tok::True;
            else if (lower == QLatin1String("false"))
                t.kind = Tok::False;
            else
                t.kind = Tok::Ident;
            i = j;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
                   c == QLatin1Char('!')) {
            // The two-character operators are tried first, so a<=5 gives the operator <= and not <
            // followed by a stray =.
            int len = 1;
            if (i + 1 < n) {
                const QChar d = s[i + 1];
                if ((c == QLatin1Char('<') && (d == QLatin1Char('=') || d == QLatin1Char('>'))) ||
                    (c == QLatin1Char('>') && d == QLatin1Char('=')) ||
                    (c == QLatin1Char('!') && d == QLatin1Char('=')))
                    len = 2;
            }
            QString op = s.mid(i, len);
            if (op == QLatin1String("!"))
                syntaxError(t.pos, QStringLiteral("无法识别的符号“!”"));
            // Both spellings of "not equal" become <>, so the parser has only one to recognise.
            if (op == QLatin1String("!="))
                op = QStringLiteral("<>");
            t.kind = Tok::Op;
            t.text = op;
            i += len;
        } else if (c == QLatin1Char('-') && i + 1 < n &&
                   (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('.'))) {
            // The minus becomes a token of its own, and parseOperand joins it to the number. With
            // a blank after the minus this branch is not taken and the symbol is refused.
            t.kind = Tok::Op;
            t.text = QStringLiteral("neg");
            ++i;
        } else {
            syntaxError(t.pos, QStringLiteral("无法识别的符号“%1”").arg(c));
        }
        out.push_back(t);
    }
    // The closing End token lets the parser look ahead without bounds checks. Its position is the
    // text's length, so an incomplete condition is reported just past the last character.
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

enum class CmpOp
{
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge
};

} // namespace

// Which members count depends on kind: And and Or use left and right, Not uses left alone, Compare
// uses a, b and op, and Truth uses a alone. In a Truth node b keeps its default kind Null, so
// binding it does nothing.
struct FilterExpression::Node
{
    enum class Kind
    {
        And,
        Or,
        Not,
        Compare,
        Truth,
        Constant
    } kind;
    std::unique_ptr<Node> left, right;
    // operands (Compare / Truth)
    struct Operand
    {
        enum class Kind
        {
            Field,
            Text,
            Number,
            Bool,
            Null
        } kind = Kind::Null;
        QString name;
        // column and fieldKind mean something only for a Field operand, and only once bindOperand
        // has found the name.
        int column = -1;
        FieldKind fieldKind = FieldKind::Text;
        QString text;
        // The literal is encoded once while parsing, so testing a row needs no conversion; valueOf
        // lends out a view of these bytes.
        QByteArray utf8;
        double number = 0;
        bool boolean = false;
        int pos = 0;
    };
    Operand a, b;
    CmpOp op = CmpOp::Eq;
    bool constant = true;
};

namespace {

using Node = FilterExpression::Node;
using Operand = Node::Operand;

// Recursive descent with one token of lookahead and one method per level of precedence: parseOr
// binds weakest, then parseAnd, then parseUnary. Each method leaves m_index on the first token it
// did not use. For example, a = 1 or b = 2 and c = 3 becomes Or(a = 1, And(b = 2, c = 3)).
class Parser
{
public:
    explicit Parser(const QString& text) : m_tokens(tokenize(text)) {}

    std::unique_ptr<Node> parseAll()
    {
        auto root = parseOr();
        // parseOr stops at the first token it has no use for, so anything but End is left over,
        // like the 2 in a = 1 2.
        if (peek().kind != Tok::End)
            syntaxError(peek().pos, QStringLiteral("多余的内容“%1”").arg(tokenText(peek())));
        return root;
    }

private:
    const Token& peek() const { return m_tokens[m_index]; }
    Token take() { return m_tokens[m_index++]; }

    static QString tokenText(const Token& t)
    {
        switch (t.kind) {
        case Tok::LParen:
            return QStringLiteral("(");
        case Tok::RParen:
            return QStringLiteral(")");
        case Tok::String:
            return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        case Tok::Number:
            return QString::number(t.number, 'g', 15);
        case Tok::End:
            return QStringLiteral("结尾");
        default:
            return t.text;
        }
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (peek().kind == Tok::Or) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Or;
            // The tree so far becomes the left child, so chains group from the left: x or y or z
            // gives Or(Or(x, y), z). evaluate thus tests the parts in written order and stops at
            // the first true one.
            node->left = std::move(left);
            node->right = parseAnd();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseUnary();
        while (peek().kind == Tok::And) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::And;
            node->left = std::move(left);
            node->right = parseUnary();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> parseUnary()
    {
        // Not takes a whole unary condition, so it binds tighter than And but looser than a
        // comparison: not a = 1 and b = 2 means (not (a = 1)) and (b = 2). The recursion also
        // permits not not x.
        if (peek().kind == Tok::Not) {
            take();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Not;
            node->left = parseUnary();
            return node;
        }
        if (peek().kind == Tok::LParen) {
            const Token open = take();
            // Parentheses leave no node behind; they only start again at the weakest level. They
            // enclose conditions, not operands, so (a) = 1 fails in parseAll with the = left over.
            auto inner = parseOr();
            if (peek().kind != Tok::RParen)
                syntaxError(peek().pos,
                            QStringLiteral("缺少右括号（左括号在第%1个字符）").arg(open.pos + 1));
            take();
            return inner;
        }
        auto node = std::make_unique<Node>();
        node->a = parseOperand();
        // neg shares Tok::Op with the comparison operators and has to be kept out here. Otherwise
        // the chain below would end in its last case and read a -5 as a >= 5.
        if (peek().kind == Tok::Op && peek().text != QLatin1String("neg")) {
            const Token op = take();
            node->kind = Node::Kind::Compare;
            node->op = op.text == QLatin1String("=")    ? CmpOp::Eq
                       : op.text == QLatin1String("<>") ? CmpOp::Ne
                       : op.text == QLatin1String("<")  ? CmpOp::Lt
                       : op.text == QLatin1String("<=") ? CmpOp::Le
                       : op.text == QLatin1String(">")  ? CmpOp::Gt
                                                        : CmpOp::Ge;
            node->b = parseOperand();
            const bool nullA = node->a.kind == Operand::Kind::Null;
            const bool nullB = node->b.kind == Operand::Kind::Null;
            // Refusing the ordering operators here lets evaluate treat any comparison with a
            // literal null that is not Eq as Ne.
            if ((nullA || nullB) && node->op != CmpOp::Eq && node->op != CmpOp::Ne)
                syntaxError(op.pos, QStringLiteral("null 只能用 = 或 <> 比较"));
        } else {
            // Without an operator the operand has to be a condition by itself. For a field that
            // depends on its kind, so the check waits until bindNode.
            node->kind = Node::Kind::Truth;
        }
        return node;
    }

    Operand parseOperand()
    {
        const Token t = take();
        Operand o;
        o.pos = t.pos;
        switch (t.kind) {
        case Tok::Ident:
            o.kind = Operand::Kind::Field;
            o.name = t.text;
            return o;
        case Tok::String:
            o.kind = Operand::Kind::Text;
            o.text = t.text;
            o.utf8 = t.text.toUtf8();
            return o;
        case Tok::Number:
            o.kind = Operand::Kind::Number;
            o.number = t.number;
            return o;
        case Tok::Op:
            if (t.text == QLatin1String("neg") && peek().kind == Tok::Number) {
                o.kind = Operand::Kind::Number;
                // The sign is folded into the literal, so -5 becomes a single Number operand.
                o.number = -take().number;
                return o;
            }
            break;
        case Tok::True:
        case Tok::False:
            o.kind = Operand::Kind::Bool;
            o.boolean = t.kind == Tok::True;
            return o;
        case Tok::Null:
            o.kind = Operand::Kind::Null;
            return o;
        case Tok::End:
            // Does not fall through to default, because syntaxError throws.
            syntaxError(t.pos, QStringLiteral("条件不完整"));
        default:
            break;
        }
        syntaxError(t.pos, QStringLiteral("此处应为字段名或值，却是“%1”").arg(tokenText(t)));
    }

    std::vector<Token> m_tokens;
    // Index of the next token. It stays within m_tokens because End is taken only by parseOperand,
    // which then throws.
    size_t m_index = 0;
};

// A value taken out of a row or a literal, ready to compare.
struct Val
{
    // kind tells which one of the members below holds the value; for Null none does.
    enum class Kind
    {
        Null,
        Text,
        Number,
        Bool,
        DateTime
    } kind = Kind::Null;
    QByteArrayView utf8; // Text (borrowed)
    double number = 0;
    qint64 ms = 0;
    bool boolean = false;
};

// Literals come from the operand, fields from the store. Text is lent, not copied, so a Val must
// not outlive the operand or a later write to that column. A Field operand has to be bound first.
Val valueOf(const Operand& o, const DataStore& store, int slot)
{
    Val v;
    switch (o.kind) {
    case Operand::Kind::Null:
        return v;
    case Operand::Kind::Text:
        v.kind = Val::Kind::Text;
        v.utf8 = o.utf8;
        return v;
    case Operand::Kind::Number:
        v.kind = Val::Kind::Number;
        v.number = o.number;
        return v;
    case Operand::Kind::Bool:
        v.kind = Val::Kind::Bool;
        v.boolean = o.boolean;
        return v;
    case Operand::Kind::Field:
        break;
    }
    // A NULL field gives the same Val as a literal null; evaluate tells the two apart by the
    // operand's kind.
    if (store.isNull(o.column, slot))
        return v;
    switch (o.fieldKind) {
    case FieldKind::Text:
    case FieldKind::WideText:
    case FieldKind::Memo:
    case FieldKind::Blob:
        v.kind = Val::Kind::Text;
        v.utf8 = store.bytesAt(o.column, slot);
        break;
    case FieldKind::Boolean:
        v.kind = Val::Kind::Bool;
        v.boolean = store.booleanAt(o.column, slot);
        break;
    case FieldKind::Integer:
        v.kind = Val::Kind::Number;
        v.number = double(store.integerAt(o.column, slot));
        break;
    case FieldKind::Float:
    case FieldKind::Currency:
        v.kind = Val::Kind::Number;
        v.number = store.doubleAt(o.column, slot);
        break;
    case FieldKind::DateTime:
        v.kind = Val::Kind::DateTime;
        v.ms = store.integerAt(o.column, slot);
        break;
    }
    return v;
}

// Blanks around the number are ignored. Empty text is no number and gives false, in which case
// *out must not be used.
bool textToNumber(QByteArrayView utf8, double* out)
{
    bool ok = false;
    *out = QString::fromUtf8(utf8.data(), utf8.size()).trimmed().toDouble(&ok);
    return ok;
}

// Takes a date alone, or a date and time parted by a blank or a T. The clock reading is counted as
// if it were UTC, as DataStore keeps date-times, so 1970-01-02 gives 86400000 in any local zone.
bool textToDateTime(QByteArrayView utf8, qint64* out)
{
    QString t = QString::fromUtf8(utf8.data(), utf8.size()).trimmed();
    QDateTime dt;
    // Ten characters is the length of a bare ISO date such as 2024-05-01, which stands for
    // midnight.
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0), Qt::UTC);
    } else {
        t.replace(QLatin1Char(' '), QLatin1Char('T'));
        const QDateTime p = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (p.isValid())
            dt = QDateTime(p.date(), p.time(), Qt::UTC);
    }
    if (!dt.isValid())
        return false;
    *out = dt.toMSecsSinceEpoch();
    return true;
}

template <typename T>
int order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Three-way comparison of two non-null values; false in *comparable when they cannot
// be compared (such a comparison is false whatever the operator).
int compareVals(const Val& a, const Val& b, bool caseInsensitive, bool* comparable)
{
    *comparable = true;
    using K = Val::Kind;
    // The rules run from the most specific to the most general: text with text, anything with a
    // date-time, a Boolean with the words true or false, both sides as numbers, and finally both
    // as text. caseInsensitive affects only this first rule.
    if (a.kind == K::Text && b.kind == K::Text) {
        if (caseInsensitive) {
            const QString x = QString::fromUtf8(a.utf8.data(), a.utf8.size());
            const QString y = QString::fromUtf8(b.utf8.data(), b.utf8.size());
            return x.compare(y, Qt::CaseInsensitive);
        }
        // byte order of UTF-8 is code point order
        const int c = a.utf8.compare(b.utf8);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    auto asNumber = [](const Val& v, double* out) {
        switch (v.kind) {
        case K::Number:
            *out = v.number;
            return true;
        case K::Bool:
            *out = v.boolean ? 1.0 : 0.0;
            return true;
        case K::Text:
            return textToNumber(v.utf8, out);
        default:
            return false;
        }
    };
    // Once one side is a date-time, the other must be one too or a text that reads as one.
    // Anything else is not comparable, so neither = nor <> holds, and the number rule is never
    // tried.
    if (a.kind == K::DateTime || b.kind == K::DateTime) {
        qint64 x = 0, y = 0;
        auto asMs = [](const Val& v, qint64* out) {
            if (v.kind == K::DateTime) {
                *out = v.ms;
                return true;
            }
            if (v.kind == K::Text)
                return textToDateTime(v.utf8, out);
            return false;
        };
        if (asMs(a, &x) && asMs(b, &y))
            return order(x, y);
        *comparable = false;
        return 0;
    }
    if (a.kind == K::Bool && b.kind == K::Text) {
        // The words match in any letter case, and false orders before true. Any other text goes on
        // to the number rule, where a true Boolean equals the text '1'.
        const QByteArray t = b.utf8.toByteArray().trimmed().toLower();
        if (t == "true" || t == "false")
            return order(int(a.boolean), int(t == "true"));
    }
    if (b.kind == K::Bool && a.kind == K::Text) {
        const QByteArray t = a.utf8.toByteArray().trimmed().toLower();
        if (t == "true" || t == "false")
            return order(int(t == "true"), int(b.boolean));
    }
    // Text that reads as a number compares by value: a text field holding 10 is greater than the
    // literal 9, although as text "10" would come before "9".
    double x = 0, y = 0;
    if (asNumber(a, &x) && asNumber(b, &y))
        return order(x, y);
    // a text that reads as no number against a number: compare as texts
    if (a.kind == K::Text || b.kind == K::Text) {
        // Number 5 against the text abc compares "5" with "abc", so the number is the smaller. Up
        // to 15 significant digits are written, so 0.1 appears as "0.1".
        auto text = [](const Val& v) {
            if (v.kind == K::Text)
                return v.utf8.toByteArray();
            if (v.kind == K::Bool)
                return QByteArray(v.boolean ? "True" : "False");
            return QString::number(v.number, 'g', 15).toUtf8();
        };
        const int c = text(a).compare(text(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    *comparable = false;
    return 0;
}

// Logic is two-valued: a comparison with a NULL field is false, and Not makes it true, so not a =
// 1 matches a slot where a is NULL. And and Or skip the right side once the left has decided.
bool evaluate(const Node& n, const DataStore& store, int slot, bool ci)
{
    switch (n.kind) {
    case Node::Kind::Constant:
        return n.constant;
    case Node::Kind::And:
        return evaluate(*n.left, store, slot, ci) && evaluate(*n.right, store, slot, ci);
    case Node::Kind::Or:
        return evaluate(*n.left, store, slot, ci) || evaluate(*n.right, store, slot, ci);
    case Node::Kind::Not:
        return !evaluate(*n.left, store, slot, ci);
    case Node::Kind::Truth: {
        const Val v = valueOf(n.a, store, slot);
        // A NULL field lands in default and counts as false; a number is true unless it is zero.
        switch (v.kind) {
        case Val::Kind::Bool:
            return v.boolean;
        case Val::Kind::Number:
            return v.number != 0.0;
        default:
            return false;
        }
    }
    case Node::Kind::Compare: {
        const Val a = valueOf(n.a, store, slot);
        const Val b = valueOf(n.b, store, slot);
        // Looks at the operands, not the values, to see whether null was written in the filter. a
        // = null is true when a is NULL, whereas a = b with both fields NULL is false by the later
        // check.
        const bool explicitNull =
            n.a.kind == Operand::Kind::Null || n.b.kind == Operand::Kind::Null;
        if (explicitNull) {
            const bool bothNull = a.kind == Val::Kind::Null && b.kind == Val::Kind::Null;
            return n.op == CmpOp::Eq ? bothNull : !bothNull;
        }
        if (a.kind == Val::Kind::Null || b.kind == Val::Kind::Null)
            return false;
        bool comparable = true;
        const int c = compareVals(a, b, ci, &comparable);
        if (!comparable)
            return false;
        switch (n.op) {
        case CmpOp::Eq:
            return c == 0;
        case CmpOp::Ne:
            return c != 0;
        case CmpOp::Lt:
            return c < 0;
        case CmpOp::Le:
            return c <= 0;
        case CmpOp::Gt:
            return c > 0;
        case CmpOp::Ge:
            return c >= 0;
        }
    }
    }
    return false;
}

// Names match in any letter case, and the first match wins. The position in fields becomes the
// store's column, so fields must be in the same order as the list given to DataStore::reset.
void bindOperand(Operand& o, const QList<DataField>& fields)
{
    if (o.kind != Operand::Kind::Field)
        return;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(o.name, Qt::CaseInsensitive) == 0) {
            o.column = int(i);
            o.fieldKind = fields[i].kind;
            return;
        }
    }
    throw DataError(QStringLiteral("过滤条件中的字段“%1”不存在").arg(o.name));
}

void bindNode(Node& n, const QList<DataField>& fields)
{
    if (n.left)
        bindNode(*n.left, fields);
    if (n.right)
        bindNode(*n.right, fields);
    if (n.kind == Node::Kind::Compare || n.kind == Node::Kind::Truth) {
        bindOperand(n.a, fields);
        bindOperand(n.b, fields);
    }
    // The check needs fieldKind, so it follows the binding above. Boolean and numeric fields pass,
    // as do the literals true, false, null and numbers; a text field or a quoted text on its own
    // is refused.
    if (n.kind == Node::Kind::Truth) {
        const Operand& o = n.a;
        const bool ok = o.kind == Operand::Kind::Bool || o.kind == Operand::Kind::Number ||
                        o.kind == Operand::Kind::Null ||
                        (o.kind == Operand::Kind::Field &&
                         (o.fieldKind == FieldKind::Boolean || isNumericKind(o.fieldKind)));
        if (!ok) {
            // Only fields and text literals can fail the check, so whatever is not a field is
            // shown as quoted text.
            const QString what = o.kind == Operand::Kind::Field
                                     ? o.name
                                     : QStringLiteral("'") + o.text + QStringLiteral("'");
            throw DataError(QStringLiteral("过滤条件有误（第%1个字符）：“%2”不是条件")
                                .arg(o.pos + 1)
                                .arg(what));
        }
    }
}

} // namespace

// Defaulted here, below the definition of Node, because a std::unique_ptr<Node> can be destroyed
// only where Node is a complete type.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

FilterExpression FilterExpression::parse(const QString& text)
{
    FilterExpression f;
    f.m_text = text;
    // Blank text leaves m_root null. On a syntax error the exception passes through, and no
    // half-built filter is returned.
    if (!text.trimmed().isEmpty())
        f.m_root = Parser(text).parseAll();
    return f;
}

void FilterExpression::bind(const QList<DataField>& fields)
{
    if (m_root)
        bindNode(*m_root, fields);
    // An unknown field throws before this line, so a failed first bind leaves the filter marked as
    // unbound.
    m_bound = true;
}

// Mirrors the string rule in tokenize, so any text can be put into a filter as a literal: it's
// becomes 'it''s' and parses back to it's.
QString FilterExpression::quote(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool FilterExpression::isEmpty() const
{
    return !m_root;
}

bool FilterExpression::matches(const DataStore& store, int slot) const
{
    if (!m_root)
        return true;
    // Without bind, Field operands would still carry column -1. The check costs nothing in builds
    // where Q_ASSERT is disabled, so the order of calls remains the caller's duty.
    Q_ASSERT(m_bound);
    return evaluate(*m_root, store, slot, m_caseInsensitive);
}

} // namespace kestrel
