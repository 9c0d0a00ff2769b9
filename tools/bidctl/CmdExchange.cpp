// bidctl export DIR --xlsx FILE [--part P]... and bidctl import DIR FILE [--apply] [--json]: the
// start-up preparation of `bidctl check`, then the Excel export or the price import of the window.
#include "Commands.h"

#include "app/model/BidData.h"
#include "exchange/PriceImport.h"
#include "exchange/XlsxExport.h"
#include "exchange/XlsxReader.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/PriceMatch.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

#include <cstdio>

namespace {

std::string JsonText(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonNumber(long double x)
{
    return statement::FormatNumber(0, 3, x);
}

std::string JsonPrice(const statement::PriceValue& v)
{
    // A price that is not split is one unit value; a split price has three parts. The label key is
    // added only when the label is non-empty.
    if (!v.split)
        return "{\"unit\":" + JsonNumber(v.unit) + (v.label.empty() ? "" : ",\"label\":" + JsonText(v.label)) + "}";
    return "{\"material\":" + JsonNumber(v.material) + ",\"labour\":" + JsonNumber(v.labour) +
           ",\"expense\":" + JsonNumber(v.expense) + (v.label.empty() ? "" : ",\"label\":" + JsonText(v.label)) + "}";
}

const char* StatusKey(statement::ProposalStatus status)
{
    // These are lower-case keys for the JSON status field. A value outside the four cases gives an
    // empty string.
    switch (status) {
    case statement::ProposalStatus::Matched:
        return "matched";
    case statement::ProposalStatus::Unmatched:
        return "unmatched";
    case statement::ProposalStatus::Conflict:
        return "conflict";
    case statement::ProposalStatus::CannotPrice:
        return "cannot_price";
    }
    return "";
}

void PrintReview(const statement::ReviewList& list, bool json)
{
    // In JSON mode each proposal is one object on its own line, with no summary. In text mode each
    // proposal is one row, followed by a summary of counts.
    for (const statement::PriceProposal& p : list.proposals) {
        if (json) {
            std::string alternatives;
            for (const statement::PriceValue& v : p.alternatives)
                alternatives += (alternatives.empty() ? "" : ",") + JsonPrice(v);
            std::printf("{\"status\":\"%s\",\"part\":%s,\"seq\":%ld,\"name\":%s,\"size\":%s,\"unit\":%s,"
                        "\"present\":%s,\"proposed\":[%s],\"chosen\":%zu,\"ticked\":%s,\"source\":%s%s}\n",
                        StatusKey(p.status), JsonText(p.part).c_str(), p.seq, JsonText(p.name).c_str(),
                        JsonText(p.size).c_str(), JsonText(p.unit).c_str(),
                        p.status == statement::ProposalStatus::Unmatched ? "null" : JsonPrice(p.present).c_str(),
                        alternatives.c_str(), p.chosen, p.ticked ? "true" : "false", JsonText(p.source).c_str(),
                        p.whyNot.empty() ? "" : (",\"why_not\":" + JsonText(p.whyNot)).c_str());
            continue;
        }
        std::string proposed;
        // Alternatives are joined with " | ", each preceded by its label when it has one.
        for (std::size_t i = 0; i < p.alternatives.size(); ++i) {
            const statement::PriceValue& v = p.alternatives[i];
            proposed += (i ? " | " : "") + (v.label.empty() ? "" : v.label + ": ") + statement::PriceText(v);
        }
        std::string status = statement::StatusText(p.status);
        if (!p.whyNot.empty())
            status += " (" + p.whyNot + ")";
        // "[v]" marks proposals ticked for applying. The part column is "-" without a part,
        // otherwise the part and its sequence number.
        std::printf("%s %-10s %-6s %s / %s / %s: %s -> %s [%s]\n", p.ticked ? "[v]" : "[ ]", status.c_str(),
                    p.part.empty() ? "-" : (p.part + " " + std::to_string(p.seq)).c_str(), p.name.c_str(),
                    p.size.c_str(), p.unit.c_str(),
                    p.status == statement::ProposalStatus::Unmatched ? "-" : statement::PriceText(p.present).c_str(),
                    proposed.c_str(), p.source.c_str());
    }
    if (!json)
        std::printf("일치 %zu줄, 충돌 %zu줄, 입력 불가 %zu줄, 일치 없는 행 %zu개, 적용할 줄 %zu개\n",
                    list.Count(statement::ProposalStatus::Matched), list.Count(statement::ProposalStatus::Conflict),
                    list.Count(statement::ProposalStatus::CannotPrice), list.Count(statement::ProposalStatus::Unmatched),
                    list.TickedCount());
}

} // namespace

int CmdExport(const std::vector<std::string>& args)
{
    const char* usage = "export DIR --xlsx FILE [--part P]...";
    std::string dir;
    std::string file;
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --part may repeat and each value is added to the list handed to ExportWorkbook.
        if (args[i] == "--xlsx" && i + 1 < args.size())
            file = args[++i];
        else if (args[i] == "--part" && i + 1 < args.size())
            parts.push_back(args[++i]);
        else if (!args[i].empty() && args[i][0] != '-' && dir.empty())
            dir = args[i];
        else
            return UsageError(usage);
    }
    if (dir.empty() || file.empty())
        return UsageError(usage);
    app::BidData data;
    if (const int status = PrepareForCommand(data, dir))
        return status;
    // The project details for the workbook are read from BID.MEM in the prepared data directory.
    const exchange::ExportProject project = exchange::ReadExportProject(store::ResolvePath(data.dataDir, app::kBidMemName));
    std::string error;
    const bool ok = exchange::ExportWorkbook(*data.table, project, file, parts, error);
    // The table is closed before the result is checked, so it is closed whether or not the export
    // succeeded.
    data.table->Close();
    if (!ok)
        return Fail(error);
    return 0;
}

int CmdImport(const std::vector<std::string>& args)
{
    const char* usage = "import DIR FILE [--apply] [--json]";
    std::string dir;
    std::string file;
    bool apply = false;
    bool json = false;
    // Positional arguments fill the directory first, then the file; a third one is a usage error.
    for (const std::string& a : args) {
        if (a == "--apply")
            apply = true;
        else if (a == "--json")
            json = true;
        else if (!a.empty() && a[0] != '-' && dir.empty())
            dir = a;
        else if (!a.empty() && a[0] != '-' && file.empty())
            file = a;
        else
            return UsageError(usage);
    }
    if (dir.empty() || file.empty())
        return UsageError(usage);

    // The workbook first: a file that cannot be read changes nothing, not even the start-up check.
    exchange::XlsxWorkbook book;
    std::string error;
    if (!exchange::ReadXlsxFile(file, book, error))
        return Fail(error);
    const exchange::PriceRowsResult rows = exchange::ReadPriceRows(book);
    // All row errors are joined into one failure, returned before the project is prepared.
    if (!rows.errors.empty())
        return Fail(exchange::JoinErrors(rows.errors));

    app::BidData data;
    if (const int status = PrepareForCommand(data, dir))
        return status;
    std::vector<statement::StatementLine> lines;
    if (!statement::ReadStatementLines(*data.table, lines, error))
        return Fail(error);
    // The review is printed whether or not --apply is given; without it the command stops here
    // with status 0.
    const statement::ReviewList list = statement::BuildReview(lines, rows.rows);
    PrintReview(list, json);
    if (!apply)
        return 0;
    // On failure every line error and every message is printed, followed by a note that no price
    // was entered, and the status is 1.
    const statement::ApplyResult result = statement::ApplyProposals(*data.table, list);
    data.table->Close();
    if (!result.ok) {
        for (const std::string& line : result.lineErrors)
            std::fprintf(stderr, "%s\n", TerminalText(line).c_str());
        for (const store::Message& m : result.messages)
            std::fprintf(stderr, "%s\n", TerminalText(m.text).c_str());
        std::fprintf(stderr, "bidctl: 아무 단가도 넣지 않았습니다\n");
        return 1;
    }
    if (!json)
        std::printf("%zu줄에 단가를 넣었습니다. 내역서계산(F3)으로 금액을 다시 계산하십시오.\n", result.written);
    return 0;
}
