// Demo data of the business queries: the business codes of the stock flow
// and the direction of the demo movements (sales go out of the branch,
// sales returns come back in).
#include "data/demo.h"

namespace data {

namespace {

struct TransCode {
    const char* no;
    const char* name;
    const char* flag;
};

// The stock module's business codes. B, M, O, R and W are internal
// movements that the business-flow query's list leaves out.
const TransCode kTransCodes[] = {
    {"A", "进货验收", "01"}, {"F", "采购退货", "02"}, {"I", "批发销售", "03"}, {"D", "销售退货", "04"},
    {"S", "前台销售", "05"}, {"P", "盘点盈亏", "06"}, {"M", "调拨出库", "07"}, {"O", "其他出库", "08"},
    {"B", "报损", "09"},     {"R", "领用", "10"},     {"W", "调拨入库", "11"},
};

}  // namespace

int loadQueriesDemo(host::Transaction& tx, std::string& error) {
    for (const TransCode& t : kTransCodes)
        if (!demoExec(tx, "INSERT INTO sys_t_trans_code (trans_no, trans_name, trans_flag) VALUES (?, ?, ?)",
                      {t.no, t.name, t.flag}, error))
            return -1;
    return demoExec(tx,
                    "UPDATE ic_t_flow SET db_no = CASE trans_no WHEN 'D' THEN '+' ELSE '-' END WHERE db_no IS NULL",
                    {}, error)
               ? 0
               : -1;
}

}  // namespace data
