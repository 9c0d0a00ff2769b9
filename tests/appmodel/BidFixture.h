#pragma once

// Bid projects built in code for the start-up tests of the model and the window.

#include "RecordingSink.h"
#include "app/model/ProgressProtocol.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/DbfFile.h"
#include "store/MemFile.h"
#include "store/MessageSink.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <map>
#include <utility>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace fixture {

// One line of BID.DBF; texts in UTF-8.
struct Line {
    Line(std::string part_, int seq_, std::string lvl_ = "1", double qqty_ = 0, double tqty_ = 0,
         std::string des_ = "", bool deleted_ = false, std::string nlvl_ = " ")
        : part(std::move(part_)), seq(seq_), lvl(std::move(lvl_)), qqty(qqty_), tqty(tqty_), des(std::move(des_)),
          deleted(deleted_), nlvl(std::move(nlvl_))
    {
    }
    std::string part;
    int seq;
    std::string lvl;
    double qqty;
    double tqty;
    std::string des;
    bool deleted;
    std::string nlvl;
};

inline std::string Cp(const std::string& utf8)
{
    auto bytes = cp949::FromUtf8(utf8);
    if (!bytes)
        throw std::runtime_error("not CP949: " + utf8);
    return *bytes;
}

// Appends the lines to an existing table `fileName` of `dir`, in the given order.
inline void AppendLines(const std::string& dir, const std::string& fileName, const std::vector<Line>& lines)
{
    store::TOrvTable table;
    if (!table.OpenShared(dir, fileName, "CDX"))
        throw std::runtime_error("cannot open " + fileName + ": " + table.LastError());
    store::RecordSet& t = table.Table();
    for (const Line& l : lines) {
        t.Append();
        t.SetString(store::F_PART, l.part);
        t.SetFloat(store::F_SEQ, l.seq);
        t.SetString(store::F_LVL, l.lvl);
        if (t.FindField(store::F_NLVL))
            t.SetString(store::F_NLVL, l.nlvl);
        t.SetFloat(store::F_QQTY, l.qqty);
        t.SetFloat(store::F_TQTY, l.tqty);
        t.SetString(store::F_DES, Cp(l.des.empty() ? l.part + "-" + std::to_string(l.seq) : l.des));
        t.Post();
        if (l.deleted)
            t.Delete();
    }
    table.Close();
}

// BID.DBF of the current layout with these lines.
inline void WriteBid(const std::string& dir, const std::vector<Line>& lines)
{
    store::BidWidths().code = 10; // as after start-up
    if (!store::CreateBidTable(dir, "BID", store::kIndexKindCdx))
        throw std::runtime_error("cannot create BID.DBF");
    AppendLines(dir, "BID.DBF", lines);
}

// The current layout without the named fields: a table of an older layout.
inline std::vector<store::DbfField> LayoutWithout(const std::vector<std::string>& missing)
{
    store::BidWidths().code = 10; // as after start-up
    std::vector<store::DbfField> fields;
    for (const store::DbfField& f : store::BidTableLayout()) {
        bool skip = false;
        for (const std::string& m : missing)
            skip = skip || f.name == m;
        if (!skip)
            fields.push_back(f);
    }
    return fields;
}

inline void CreateTable(const std::string& path, const std::vector<store::DbfField>& fields)
{
    std::string error;
    if (!store::DbfFile::Create(path, fields, error))
        throw std::runtime_error(error);
}

// BID.MEM with the header values (UTF-8) of a project of type `type`.
inline void WriteMem(const std::string& dir, const std::string& type, const std::string& name = "BID.MEM")
{
    store::MemValues v{};
    v[store::CMN_AUTH] = Cp("조달청");
    v[store::CMN_CDNO] = "C-2024-17";
    v[store::CMN_COMP] = Cp("한빛건설");
    v[store::CMN_CONA] = Cp("김대표");
    v[store::CMN_DESC] = Cp("하천 정비공사");
    v[store::CMN_IPMT] = "0";
    v[store::CMN_MTNO] = "M-0042";
    v[store::CMN_NAME] = Cp("이담당");
    v[store::CMN_TEL] = "02-123-4567";
    v[store::CMN_TYPE] = type;
    std::string error;
    if (!store::WriteMemFile(dir + "/" + name, v, &error))
        throw std::runtime_error(error);
}

// Field values of every record in record order: C fields as their padded text, N as numbers.
using Value = std::variant<std::string, double>;
using Record = std::map<std::string, Value>;

inline std::vector<Record> ReadRecords(const std::string& dir, const std::string& fileName)
{
    store::TOrvTable table;
    if (!table.OpenShared(dir, fileName, "CDX"))
        throw std::runtime_error("cannot open " + fileName + ": " + table.LastError());
    store::WorkArea& area = table.Table().Area();
    area.SetOrder(0);
    std::vector<Record> records;
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
        Record r;
        for (std::size_t i = 0; i < area.Fields().size(); ++i) {
            const auto& f = area.Fields()[i];
            if (f.type == 'N')
                r[f.name] = area.GetNumber(static_cast<int>(i));
            else
                r[f.name] = area.GetString(static_cast<int>(i));
        }
        records.push_back(std::move(r));
    }
    table.Close();
    return records;
}

// Records every message the store reports.
using MessageRecorder = ::RecordingSink;

// A progress window without a window: records the percentage shown after every update, and can
// fail at a given step the way an engine error inside a pass would.
class RecordingProgress : public app::ProgressProtocol {
public:
    bool ProgressStep(int step, const std::string& heading) override
    {
        if (++steps == failAtStep)
            throw store::StoreError("쓰기 실패 (시험)");
        return ProgressProtocol::ProgressStep(step, heading);
    }
    std::vector<int> percents;
    int opened = 0;
    int steps = 0;
    int failAtStep = -1;

protected:
    bool OpenWindow() override
    {
        ++opened;
        return true;
    }
    bool CloseWindow() override { return true; }
    void Update() override { percents.push_back(Gauge().PercentDone()); }
};

} // namespace fixture
