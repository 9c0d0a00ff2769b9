#pragma once

#include "store/DbfFile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// The xBase expression subset of index keys and filters: field names, string literals in double
// (or single) quotes, numbers, .T./.F., SubStr, Str, Trim/RTrim, LTrim, AllTrim, Upper, Val, "+"
// and "-", the comparisons = == <> # !=, and .and., .or., .not. (also "!").
//
// An expression is compiled once against a table's fields (names bound to field positions) and
// evaluated per record on the record's bytes. "=" on texts follows the Exact switch of the engine
// environment: on, the texts are equal when they match once trailing blanks are ignored; off, the
// left text need only begin with the right one. "==" always compares exactly.
class Expression {
public:
    enum class Type { Text, Number, Logical };
    struct Node;

    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // On a syntax or type error: nullptr, `errorPosition` (0-based offset into `text`) and a Korean
    // error text.
    static std::unique_ptr<Expression> Compile(std::string_view text, const std::vector<DbfField>& fields,
                                               std::string& error, std::size_t* errorPosition = nullptr);

    const std::string& Text() const { return m_text; }
    Type ResultType() const;

    // Evaluation on one record's bytes (deletion flag first).
    std::string EvaluateText(const char* record) const;
    bool EvaluateLogical(const char* record) const;
    double EvaluateNumber(const char* record) const;

    // The fields the expression reads (positions in the field list, each once).
    const std::vector<int>& Fields() const { return m_fields; }

    // For index keys: the field the key begins with when the key is that character field alone or
    // that field followed by "+ ..." (-1 otherwise). A key that begins with a whole field orders its
    // records by that field first.
    int LeadingField() const;

    // For filters: when the expression is `field = "text"` or `SubStr(field,1,k) = "text"`, alone or
    // as one operand of a chain of .and., the bytes that `field` must begin with in every record that
    // passes (under the given Exact switch). `alone` tells whether that comparison is the whole
    // expression. nullopt when no such term exists; an empty optional value never occurs.
    std::optional<std::string> RequiredPrefix(int field, bool exact, bool& alone) const;

private:
    Expression();
    std::string m_text;
    std::unique_ptr<Node> m_root;
    std::vector<int> m_fields;
};

} // namespace store
