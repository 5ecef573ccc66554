/*
 * Turns the text of a math formula into a tree of nodes and works that tree out for given channel
 * values. Parse hands the text to a recursive descent parser in which a null pointer means failure
 * at every level, so one bad operand makes the whole text fail. Evaluate then walks the finished
 * tree from its root. Nothing in the tree changes after parsing, so one formula can be worked out
 * for point after point without reading the text again.
 */
#include "ostrana_sim_math.h"

#include <cmath>
#include <cstring>

namespace ostranasim {

// A default node is the constant 0. Operand a serves the minus sign, the functions and the
// two-sided operations; b is set for the two-sided ones alone. The links point to const nodes, so
// copies of a formula share one tree.
struct CMathFormula::Node {
    enum Kind { Constant, Channel, Time, Negate, Add, Subtract, Multiply, Divide, Function } kind = Constant;
    double value = 0;  // Constant
    int channel = 0;   // Channel
    std::string function;  // Function: "divv", "divh", "step", "sin", "cos", "exp", "log", "sqrt" or "" (brackets)
    std::shared_ptr<const Node> a, b;
};

namespace {

using Node = CMathFormula::Node;
using Ptr = std::shared_ptr<const Node>;

// A recursive descent over the text, blanks skipped before each token; the usual precedence
// of "*" and "/" over "+" and "-", the unary minus on the operand after it.
class Parser {
public:
    // Keeps a reference, not a copy: the text has to outlive the parser.
    explicit Parser(const std::string& text) : m_text(text) {}

    // The text must be used up: "ch1 ch2" reads as ch1 with a rest, and is refused.
    Ptr Whole()
    {
        Ptr e = Sum();
        if (!e || !AtEnd())
            return nullptr;
        return e;
    }

private:
    void Blanks()
    {
        while (m_at < m_text.size() && m_text[m_at] == ' ')
            ++m_at;
    }
    bool AtEnd()
    {
        Blanks();
        return m_at == m_text.size();
    }
    // Matches characters, not whole words, and moves on only when they match; a miss skips no more
    // than blanks. So "ch12" is taken as ch1 and fails later on the "2" left over.
    bool Take(const char* word)
    {
        Blanks();
        const std::size_t n = std::strlen(word);
        if (m_text.compare(m_at, n, word) != 0)
            return false;
        m_at += n;
        return true;
    }
    static Ptr Make(Node::Kind kind, Ptr a, Ptr b = nullptr)
    {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }
    // Builds to the left, so "8-3-2" is (8-3)-2 = 3. A missing right operand makes left null,
    // which ends the loop and is returned as the failure.
    Ptr Sum()
    {
        Ptr left = Product();
        while (left) {
            if (Take("+"))
                left = Join(Node::Add, left, Product());
            else if (Take("-"))
                left = Join(Node::Subtract, left, Product());
            else
                break;
        }
        return left;
    }
    // Also grouped to the left: "8/4*2" is (8/4)*2 = 4.
    Ptr Product()
    {
        Ptr left = Unary();
        while (left) {
            if (Take("*"))
                left = Join(Node::Multiply, left, Unary());
            else if (Take("/"))
                left = Join(Node::Divide, left, Unary());
            else
                break;
        }
        return left;
    }
    // Only b needs the check, as both loops call this while left is not null.
    static Ptr Join(Node::Kind kind, Ptr a, Ptr b) { return b ? Make(kind, std::move(a), std::move(b)) : nullptr; }
    // Calls itself, so "--ch1" is read, and "2*-3" too since Product asks here for its right side.
    // There is no unary plus.
    Ptr Unary()
    {
        if (Take("-")) {
            Ptr operand = Unary();
            return operand ? Make(Node::Negate, operand) : nullptr;
        }
        return Operand();
    }
    Ptr Operand()
    {
        Blanks();
        if (m_at >= m_text.size())
            return nullptr;
        // Keywords in the order the program's checker tries them.
        if (Take("t"))
            return Make(Node::Time, nullptr);
        // The text has digits 1 to 4, the node 0 to 3, the index into Evaluate's channels.
        for (int c = 0; c < 4; ++c) {
            const std::string name = "ch" + std::to_string(c + 1);
            if (Take(name.c_str())) {
                auto n = std::make_shared<Node>();
                n->kind = Node::Channel;
                n->channel = c;
                return n;
            }
        }
        const char ch = m_text[m_at];
        if ((ch >= '0' && ch <= '9') || ch == '.')
            return Number();
        // The node's kind is left at its default, Constant.
        if (Take("pi")) {
            auto n = std::make_shared<Node>();
            n->value = M_PI;
            return n;
        }
        // Each name is matched with its bracket attached: "sin (1)" with a blank before the
        // bracket is refused, and the empty name stands for plain brackets.
        static const char* const kFunctions[] = {"", "divv", "divh", "step", "sin", "cos", "exp", "log", "sqrt"};
        for (const char* f : kFunctions) {
            const std::size_t at = m_at;
            if (Take((std::string(f) + "(").c_str())) {
                Ptr inner = Sum();
                if (!inner || !Take(")")) {
                    m_at = at;
                    return nullptr;
                }
                auto n = std::make_shared<Node>();
                n->kind = Node::Function;
                n->function = f;
                n->a = inner;
                return n;
            }
        }
        return nullptr;
    }
    // Digits and points, one after another (no blank inside a number).
    Ptr Number()
    {
        const std::size_t from = m_at;
        int points = 0;
        while (m_at < m_text.size() && ((m_text[m_at] >= '0' && m_text[m_at] <= '9') || m_text[m_at] == '.'))
            points += m_text[m_at++] == '.';
        const std::string digits = m_text.substr(from, m_at - from);
        // "1.2.3" and "." are refused; "5." and ".5" pass.
        if (points > 1 || digits == ".")
            return nullptr;
        // Read without the locale: a point is the decimal separator.
        double whole = 0, scale = 1;
        bool fraction = false;
        // For "12.5" whole goes 1, 12, then scale falls to 0.1 and 5 * 0.1 makes it 12.5.
        for (char c : digits) {
            if (c == '.') {
                fraction = true;
                continue;
            }
            if (fraction)
                scale /= 10;
            whole = fraction ? whole + (c - '0') * scale : whole * 10 + (c - '0');
        }
        auto n = std::make_shared<Node>();
        n->value = whole;
        return n;
    }

    const std::string& m_text;
    std::size_t m_at = 0;
};

double Value(const Node& n, const double channels[4], double t)
{
    switch (n.kind) {
    case Node::Constant:
        return n.value;
    case Node::Channel:
        return channels[n.channel];
    case Node::Time:
        return t;
    case Node::Negate:
        return -Value(*n.a, channels, t);
    case Node::Add:
        return Value(*n.a, channels, t) + Value(*n.b, channels, t);
    case Node::Subtract:
        return Value(*n.a, channels, t) - Value(*n.b, channels, t);
    case Node::Multiply:
        return Value(*n.a, channels, t) * Value(*n.b, channels, t);
    case Node::Divide: {
        const double d = Value(*n.b, channels, t);
        // NAN rather than the infinity a floating division would give, and 0/0 ends the same way.
        return d == 0 ? NAN : Value(*n.a, channels, t) / d;
    }
    case Node::Function: {
        const double x = Value(*n.a, channels, t);
        // With 32768 counts a division, divv(2) is 65536; divh(2) below is 10000 points.
        if (n.function == "divv")
            return x * kCountsPerDivision;
        if (n.function == "divh")
            return x * kPointsPerDivision;
        if (n.function == "step")
            return x >= 0 ? 1.0 : 0.0;
        if (n.function == "sin")
            return std::sin(x);
        if (n.function == "cos")
            return std::cos(x);
        if (n.function == "exp")
            return std::exp(x);
        // The log of 0 is NAN here, not minus infinity.
        if (n.function == "log")
            return x > 0 ? std::log(x) : NAN;
        if (n.function == "sqrt")
            return x >= 0 ? std::sqrt(x) : NAN;
        // Plain brackets, whose name is empty, come down to here and pass their value on.
        return x;
    }
    }
    return NAN;
}

} // namespace

std::optional<CMathFormula> CMathFormula::Parse(const std::string& text)
{
    Parser p(text);
    Ptr root = p.Whole();
    if (!root)
        return std::nullopt;
    CMathFormula f;
    f.m_root = std::move(root);
    return f;
}

// The root is used without a check, so the formula must come from Parse, which never returns one
// with a null root.
double CMathFormula::Evaluate(const double channels[4], double t) const { return Value(*m_root, channels, t); }

} // namespace ostranasim
