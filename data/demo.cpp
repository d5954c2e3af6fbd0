/*
 * Builds a fixed demo shop from the tables below and writes it to the database once. dataSet()
 * expands products, brands and sizes into items in memory; load() inserts them with partners,
 * stock, prices and operators and then calls the other demo loaders, while demoCounts() works out
 * row counts from the same data. loadDemoData() is the entry: it installs the schema, takes the
 * schema lock and runs load() only if the marker row is absent. Table positions serve as indexes
 * and sequence numbers, so moving an entry can change item numbers, prices and stock.
 */
#include "data/demo.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "data/bulk.h"
#include "data/schema.h"
#include "db/password.h"
#include "db/unit_of_work.h"

namespace data {

namespace {

using host::Decimal;
using host::Value;
using host::Values;

// load() writes the row with this key after everything else and demoDataLoaded() looks for it, so
// its presence stands for a complete load. With another key, a filled database would look empty
// and be loaded again.
const char* kDemoMarker = "demo_data_version";

Value nullText() { return Value::null(host::VType::String); }
Value nullDec() { return Value::null(host::VType::Decimal); }

Decimal money(double d, int places = 2) { return Decimal::fromDouble(d).round(places); }

// A small fixed-seed generator, so the data set is the same on every
// machine and compiler (the standard distributions are not).
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : s_(seed) {}
    // The unsigned arithmetic wraps at 32 bits, which is the generator's modulus. The lowest eight
    // bits are dropped because the low bits of such a generator repeat after short periods, and
    // the remainder in below() would show that.
    std::uint32_t next() {
        s_ = s_ * 1664525u + 1013904223u;
        return s_ >> 8;
    }
    // Answers 0 to n - 1; n must be above 0.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t s_;
};

// --- names ------------------------------------------------------------

struct Branch { const char* no; const char* name; };
// The position here is the branch index in stocked() and load(): 0 gets the larger stock, 3 and 4
// have some goods left out. The stock loops in load() and demoCounts() run to 5, so a further
// branch needs both bounds raised.
const Branch kBranches[] = {
    {"000", "总部仓库"}, {"001", "一分店"}, {"002", "二分店"}, {"003", "三分店"}, {"004", "批发部"},
};

struct Region { const char* no; const char* name; };
const Region kRegions[] = {{"01", "华东"}, {"02", "华南"}, {"03", "华北"}, {"04", "西南"}};

struct City {
    const char* name;      // "上海"
    const char* district;  // "浦东新区"
    const char* road;      // "张杨路"
    const char* tel;       // area code
    const char* zip;
    const char* region;
};
// Suppliers name their city by its position here, and customers take entry (i * 3) % 10, so at
// least ten entries must stay and their order matters.
const City kCities[] = {
    {"上海", "浦东新区", "张杨路", "021", "200120", "01"},
    {"杭州", "西湖区", "文三路", "0571", "310012", "01"},
    {"南京", "鼓楼区", "中山北路", "025", "210008", "01"},
    {"苏州", "姑苏区", "人民路", "0512", "215002", "01"},
    {"广州", "天河区", "体育西路", "020", "510620", "02"},
    {"深圳", "福田区", "深南中路", "0755", "518033", "02"},
    {"北京", "朝阳区", "建国路", "010", "100022", "03"},
    {"天津", "河西区", "友谊路", "022", "300061", "03"},
    {"成都", "锦江区", "春熙路", "028", "610021", "04"},
    {"重庆", "渝中区", "解放碑路", "023", "400010", "04"},
};

struct Supplier { const char* no; int city; const char* name; };
const Supplier kSuppliers[] = {
    {"S001", 0, "上海华丰食品有限公司"},   {"S002", 4, "广州金源食品有限公司"},
    {"S003", 1, "杭州永兴饮料有限公司"},   {"S004", 7, "天津嘉禾饮料有限公司"},
    {"S005", 6, "北京恒信乳业有限公司"},   {"S006", 4, "广州利民日化有限公司"},
    {"S007", 3, "苏州宏达日用品有限公司"}, {"S008", 5, "深圳鑫隆纸业有限公司"},
    {"S009", 2, "南京富润粮油有限公司"},   {"S010", 8, "成都盛泰调味品有限公司"},
    {"S011", 2, "南京绿野蔬菜合作社"},     {"S012", 9, "重庆天润肉类食品有限公司"},
};

// load() reads one word per customer, so there must be at least kCustomers of them. The kinds
// below repeat after five customers.
const char* kCustomerWords[] = {"东方", "惠民", "新世纪", "幸福", "万家", "金桥", "顺发", "阳光", "友谊", "和平",
                                "春风", "长城", "明珠", "福星", "百合", "红星", "大众", "平安", "兴隆", "四季"};
const char* kCustomerKinds[] = {"超市", "便利店", "商行", "酒店", "商贸公司"};
const int kCustomers = 20;

struct Brand { const char* no; const char* name; };
const Brand kBrands[] = {
    {"B01", "康乐"}, {"B02", "旺福"}, {"B03", "金象"}, {"B04", "绿源"}, {"B05", "乐家"}, {"B06", "田园"},
    {"B07", "海星"}, {"B08", "福满"}, {"B09", "好味"}, {"B10", "双喜"}, {"B11", "蓝天"}, {"B12", "清泉"},
    {"B13", "洁丽"}, {"B14", "柔雅"}, {"B15", "丰收"}, {"B16", "金穗"}, {"B17", "香满园"}, {"B18", "老味道"},
};

struct TopClass { const char* no; const char* name; };
const TopClass kTopClasses[] = {
    {"01", "食品"}, {"02", "饮料"}, {"03", "日用品"}, {"04", "粮油调味"}, {"05", "生鲜"},
};

struct Product {
    const char* noun;
    const char* unit;
    const char* bigUnit;
    int factor;        // small units per big unit
    double price;      // retail price of the smallest size
    const char* sizes; // sizes separated by '|'; the price grows with the size
};

struct SubClass {
    const char* no;
    const char* name;
    // A packaged product is made once for each of the two brands, and the supplier at the same
    // position goes with the brand. Fresh classes hold -1, which must not reach kBrands as an
    // index: dataSet() leaves the brand out for them.
    int brands[2];     // indexes into kBrands
    int suppliers[2];  // indexes into kSuppliers
    std::vector<Product> products;
    bool fresh = false;  // sold loose by weight; five-digit codes for scale barcodes
};

// Built on the first call and kept, so references into it stay valid. The order of classes,
// products and sizes decides the running number in each barcode: anything added before the end
// renumbers the packaged items after it.
const std::vector<SubClass>& subClasses() {
    static const std::vector<SubClass> v = {
        {"0101", "饼干糕点", {0, 1}, {0, 1},
         {{"苏打饼干", "包", "箱", 24, 4.5, "100g|200g|400g"},
          {"夹心饼干", "包", "箱", 24, 5.0, "120g|240g"},
          {"蛋卷", "盒", "箱", 12, 12.8, "208g|400g"},
          {"威化饼干", "包", "箱", 24, 3.9, "80g|160g"},
          {"曲奇", "盒", "箱", 12, 18.5, "200g|454g"},
          {"蛋黄派", "盒", "箱", 12, 9.9, "6枚|12枚"}}},
        {"0102", "糖果巧克力", {2, 3}, {0, 1},
         {{"奶糖", "袋", "箱", 20, 8.5, "200g|500g"},
          {"水果糖", "袋", "箱", 20, 6.0, "200g|500g"},
          {"牛奶巧克力", "块", "盒", 24, 7.5, "43g|90g"},
          {"棒棒糖", "支", "盒", 50, 1.0, "10g"},
          {"口香糖", "瓶", "箱", 12, 11.0, "40粒|80粒"}}},
        {"0103", "休闲零食", {4, 8}, {1, 0},
         {{"薯片", "袋", "箱", 24, 6.5, "70g|135g"},
          {"瓜子", "袋", "箱", 20, 9.0, "160g|260g|500g"},
          {"牛肉干", "袋", "箱", 20, 25.0, "100g|250g"},
          {"花生", "袋", "箱", 20, 8.0, "200g|350g"},
          {"海苔", "包", "箱", 30, 5.5, "15g|40g"}}},
        {"0201", "碳酸饮料", {6, 10}, {2, 3},
         {{"可乐", "瓶", "箱", 12, 3.0, "330ml|600ml|1.25L|2L"},
          {"柠檬汽水", "瓶", "箱", 12, 3.0, "330ml|600ml|2L"},
          {"橙味汽水", "瓶", "箱", 12, 3.0, "600ml|2L"},
          {"苏打水", "瓶", "箱", 24, 4.0, "350ml|500ml"}}},
        {"0202", "果汁茶饮", {3, 11}, {2, 3},
         {{"橙汁", "瓶", "箱", 12, 4.5, "450ml|1L"},
          {"苹果汁", "瓶", "箱", 12, 4.5, "450ml|1L"},
          {"绿茶", "瓶", "箱", 15, 3.5, "500ml|1L"},
          {"冰红茶", "瓶", "箱", 15, 3.5, "500ml|1L"},
          {"凉茶", "罐", "箱", 24, 4.0, "310ml"},
          {"矿泉水", "瓶", "箱", 24, 1.5, "550ml|1.5L|5L"}}},
        {"0203", "乳制品", {5, 11}, {4, 4},
         {{"纯牛奶", "盒", "箱", 24, 3.0, "250ml|1L"},
          {"酸奶", "杯", "提", 8, 5.0, "100g|200g"},
          {"奶粉", "罐", "箱", 6, 128.0, "400g|900g"},
          {"豆奶", "盒", "箱", 24, 2.5, "250ml"}}},
        {"0204", "酒类", {9, 16}, {3, 2},
         {{"啤酒", "瓶", "箱", 12, 4.0, "330ml|500ml|600ml"},
          {"白酒", "瓶", "箱", 6, 58.0, "250ml|500ml"},
          {"黄酒", "瓶", "箱", 12, 15.0, "500ml"},
          {"红葡萄酒", "瓶", "箱", 6, 88.0, "750ml"}}},
        {"0301", "洗涤用品", {12, 4}, {5, 6},
         {{"洗衣粉", "袋", "箱", 12, 15.0, "500g|1kg|2kg"},
          {"洗洁精", "瓶", "箱", 12, 9.8, "500g|1.5kg"},
          {"洗衣液", "瓶", "箱", 8, 29.9, "1kg|2kg|3kg"},
          {"肥皂", "块", "箱", 48, 3.5, "200g"}}},
        {"0302", "个人护理", {13, 10}, {5, 6},
         {{"洗发水", "瓶", "箱", 12, 32.0, "200ml|400ml|750ml"},
          {"沐浴露", "瓶", "箱", 12, 28.0, "400ml|750ml"},
          {"牙膏", "支", "箱", 48, 8.9, "120g|180g"},
          {"牙刷", "支", "盒", 12, 5.9, "软毛|中毛"},
          {"香皂", "块", "箱", 48, 4.5, "115g"}}},
        {"0303", "纸品", {13, 11}, {7, 6},
         {{"卷纸", "提", "箱", 6, 25.0, "10卷|12卷"},
          {"抽纸", "包", "箱", 24, 4.5, "130抽|200抽"},
          {"手帕纸", "包", "条", 10, 1.0, "10片"},
          {"湿巾", "包", "箱", 24, 6.0, "10片|80片"}}},
        {"0401", "大米面粉", {14, 15}, {8, 8},
         {{"东北大米", "袋", "件", 4, 29.0, "2.5kg|5kg|10kg"},
          {"面粉", "袋", "件", 10, 12.0, "1kg|2.5kg|5kg"},
          {"挂面", "包", "箱", 20, 4.5, "500g|1kg"},
          {"糯米", "袋", "件", 10, 12.0, "1kg|2.5kg"}}},
        {"0402", "食用油", {15, 2}, {8, 8},
         {{"花生油", "桶", "箱", 4, 45.0, "1.8L|5L"},
          {"大豆油", "桶", "箱", 4, 30.0, "1.8L|5L"},
          {"菜籽油", "桶", "箱", 4, 35.0, "1.8L|5L"},
          {"芝麻油", "瓶", "箱", 12, 19.0, "220ml|400ml"}}},
        {"0403", "调味品", {16, 17}, {9, 9},
         {{"酱油", "瓶", "箱", 12, 8.5, "500ml|1.9L"},
          {"米醋", "瓶", "箱", 12, 6.0, "500ml|1.9L"},
          {"食盐", "袋", "箱", 40, 2.0, "400g"},
          {"白砂糖", "袋", "箱", 20, 5.5, "400g|1kg"},
          {"鸡精", "袋", "箱", 20, 9.0, "200g|454g"},
          {"辣椒酱", "瓶", "箱", 24, 7.5, "210g|280g"}}},
        {"0501", "蔬菜水果", {-1, -1}, {10, 10},
         {{"西红柿", "千克", "", 0, 6.0, "散装"},
          {"黄瓜", "千克", "", 0, 5.0, "散装"},
          {"土豆", "千克", "", 0, 3.6, "散装"},
          {"大白菜", "千克", "", 0, 2.4, "散装"},
          {"苹果", "千克", "", 0, 12.8, "散装"},
          {"香蕉", "千克", "", 0, 7.6, "散装"},
          {"橙子", "千克", "", 0, 9.8, "散装"}},
         true},
        {"0502", "肉禽蛋", {-1, -1}, {11, 11},
         {{"猪肉", "千克", "", 0, 32.0, "散装"},
          {"牛肉", "千克", "", 0, 78.0, "散装"},
          {"鸡胸肉", "千克", "", 0, 24.0, "散装"},
          {"鸡蛋", "千克", "", 0, 11.6, "散装"}},
         true},
    };
    return v;
}

// Empty parts are kept, and text without a separator comes back as one part: "330ml|600ml|2L"
// gives three sizes, "散装" one.
std::vector<std::string> split(const char* s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = s; *p; ++p) {
        if (*p == sep) { out.push_back(cur); cur.clear(); }
        else cur += *p;
    }
    out.push_back(cur);
    return out;
}

// EAN-13 check digit of a 12-digit code.
char eanCheck(const std::string& d12) {
    // Digits at even indexes weigh 1, those at odd indexes 3. For 690100000001 the sum is 6 + 27 +
    // 3 + 3 = 39, so the check digit is 10 - 9 = 1. The outer % 10 turns the 10 of a sum ending in
    // 0 into 0.
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (d12[i] - '0') * (i % 2 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Fills up with leading zeros, so pad(7, 3) is "007". A number wider than the width is not cut,
// and the code it is part of grows longer.
std::string pad(int n, int width) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*d", width, n);
    return b;
}

// --- the data set -----------------------------------------------------

struct Item {
    std::string no, subno, name, subname, size, unit, bigUnit, area, cls, brand, nameGroup, sup, note;
    // A Value and not a Decimal, because loose goods may have no factor at all (null).
    Value num1;
    Decimal price, basePrice, salePrice, vipPrice;
    char display = '1';
    bool fresh = false;
};

struct NameGroup { std::string no, name; };

struct DataSet {
    std::vector<Item> items;
    std::vector<NameGroup> nameGroups;
    // Indexes into kBrands of the brands that items really carry; the set drops repeats. B08
    // belongs to no class in subClasses(), so it gets no row in the database.
    std::set<int> usedBrands;
};

// The lambda runs once and uses neither random numbers nor the database, so load() and
// demoCounts() work on identical items. Its innermost loop makes one item per size and brand: a
// packaged product in three sizes gives 2 * 3 = 6 items, a loose one gives a single item.
const DataSet& dataSet() {
    static const DataSet ds = [] {
        DataSet d;
        int seqAll = 0;
        // Counts loose goods across all classes. It is raised when the item number is made, before
        // the factor is chosen from it: the first loose item (10001) sees 1 and gets null, the
        // second sees 2 and gets 1, the third sees 3 and gets 0.
        int freshSeq = 0;
        for (const SubClass& sc : subClasses()) {
            int seqInClass = 0;
            for (const Product& p : sc.products) {
                // The number is taken before the group is stored, so the first is N001. There is
                // one group per product, shared by its brands and sizes.
                NameGroup g{"N" + pad(static_cast<int>(d.nameGroups.size()) + 1, 3), p.noun};
                d.nameGroups.push_back(g);
                const std::vector<std::string> sizes = split(p.sizes, '|');
                const int nBrands = sc.fresh ? 1 : 2;
                for (int b = 0; b < nBrands; ++b) {
                    for (std::size_t si = 0; si < sizes.size(); ++si) {
                        Item it;
                        ++seqAll;
                        ++seqInClass;
                        const int supIdx = sc.suppliers[b];
                        const Supplier& sup = kSuppliers[supIdx];
                        it.fresh = sc.fresh;
                        if (sc.fresh) {
                            // Five digits: the item part of a scale barcode with prefix "21".
                            it.no = std::to_string(10001 + freshSeq++);
                            it.name = p.noun;
                            it.subname = p.noun;
                        } else {
                            // The parts have 3 + 4 + 5 digits, the twelve that eanCheck() reads.
                            // The highest supplier index, 11, gives 1000 + 11 * 37 = 1407, still
                            // four digits. seqAll differs for each item and keeps the codes
                            // unique; the first item becomes 690 1000 00001 with check digit 1.
                            std::string d12 = "690" + pad(1000 + supIdx * 37, 4) + pad(seqAll, 5);
                            it.no = d12 + eanCheck(d12);
                            d.usedBrands.insert(sc.brands[b]);
                            it.brand = kBrands[sc.brands[b]].no;
                            it.name = std::string(kBrands[sc.brands[b]].name) + p.noun + sizes[si];
                            it.subname = std::string(p.noun) + sizes[si];
                        }
                        // Class code plus the position within the class, which starts again for
                        // each class: the first item of 0101 is 0101001.
                        it.subno = std::string(sc.no) + pad(seqInClass, 3);
                        it.size = sizes[si];
                        it.unit = p.unit;
                        it.bigUnit = p.bigUnit;
                        it.area = kCities[sup.city].name;
                        it.cls = sc.no;
                        it.nameGroup = g.no;
                        it.sup = sup.no;
                        // Loose goods have no big unit; their factor is left
                        // empty or 0, which counts as 1.
                        if (sc.fresh)
                            it.num1 = (freshSeq % 3 == 0) ? Value(Decimal(0)) : (freshSeq % 3 == 1 ? nullDec() : Value(Decimal(1)));
                        else
                            it.num1 = Value(Decimal(p.factor));
                        // The second brand costs 8 percent more and its price climbs faster with
                        // the size. Soda biscuits at 4.5 in the second size (si = 1) of the second
                        // brand (b = 1): 1 + 0.85 * 1.1 = 1.935, and 4.5 * 1.935 * 1.08 = 9.4041,
                        // rounded to one place 9.4. The other prices derive from that rounded
                        // value: base 8.27, price 6.77, vip 8.93.
                        const double mult = 1.0 + 0.85 * static_cast<double>(si) * (1.0 + 0.1 * b);
                        const double sale = std::round(p.price * mult * (b ? 1.08 : 1.0) * 10.0) / 10.0;
                        it.salePrice = money(sale);
                        it.basePrice = money(sale * 0.88);
                        it.price = money(sale * 0.72);
                        it.vipPrice = money(sale * 0.95);
                        // The shelf life runs through 6, 12, 18 and 24 months with seqAll; the
                        // first item gets 12. Loose goods keep an empty note, which load() stores
                        // as null.
                        if (!sc.fresh) it.note = "保质期" + std::to_string(6 + (seqAll % 4) * 6) + "个月";
                        // Puts every 23rd item out of use, so that the data holds such items too.
                        // The customer prices skip them and demoCounts() counts them.
                        if (seqAll % 23 == 0) it.display = '0';
                        d.items.push_back(std::move(it));
                    }
                }
            }
        }
        return d;
    }();
    return ds;
}

// Takes the index from 0, so index 0 is C001.
std::string customerNo(int i) { return "C" + pad(i + 1, 3); }

// Which branches hold an item: every branch, except that the wholesale
// branch keeps no loose goods and every seventh item is missing in 三分店.
bool stocked(int itemIndex, const Item& it, int branch) {
    // load() and demoCounts() both ask this function, which keeps the counted stock rows equal to
    // the inserted ones. The branch is an index into kBranches, not a branch number; branch 3
    // lacks the items at indexes 3, 10, 17 and so on.
    if (branch == 4 && it.fresh) return false;
    if (branch == 3 && itemIndex % 7 == 3) return false;
    return true;
}

const char* kRights1002[] = {
    "co_w_sheet_orderinfo", "sm_w_sheet_saleaudit_info", "sm_w_sheet_paidall_form", "sm_w_item_choose",
    "rp_w_pay_record", "st_w_parent_query", "st_w_flow_query", "st_w_parent_query_condition",
};

struct SysVar { const char* id; const char* name; const char* value; };
// The class length of 2 per level fits the codes above: two digits for a top class, four for a
// class below it.
const SysVar kSysVars[] = {
    {"POPI_CHECKITEM", "采购订单检查商品供应商", "NO"},
    {"pos_plu_freshno", "称重条码前缀", "21"},
    {"pos_plu_freshamt", "称重条码数值小数位", "2"},
    {"pos_bal_barcodeflag", "称重条码数值类型(Z数量)", "Z"},
    {"itm_cls_nolen", "商品类别每级编码长度", "2"},
};

const int kCustPriceCustomers = 3;
// demoCounts() multiplies this by the number of customers, so the loop in load() must find this
// many usable items for each of them.
const int kCustPricesEach = 8;
// load() takes the items at indexes 0, 11 and so on up to 99, so the data set must hold at least
// 100 items.
const int kBranchPrices = 10;

host::DateTime demoDay() { return host::DateTime{{2026, 12, 1}, {9, 0, 0, 0}}; }

// --- loading ----------------------------------------------------------

int load(host::Transaction& tx, std::string& error) {
    // Answers 0, or -1 with error set at the first failure. Rows written before a failure are left
    // to the caller's unit of work.
    const DataSet& ds = dataSet();

    for (const Branch& b : kBranches)
        if (!demoExec(tx, "INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES (?, ?)", {b.no, b.name}, error))
            return -1;
    for (const Region& r : kRegions)
        if (!demoExec(tx, "INSERT INTO bi_t_region_info (region_no, region_name) VALUES (?, ?)", {r.no, r.name}, error))
            return -1;

    // The values in both partners.add() calls follow this order. BulkInsert compares only their
    // number with the columns, so two swapped values would not be noticed there.
    const std::vector<std::string> partnerCols = {"supcust_no", "supcust_flag", "sup_name", "sup_addr",
                                                  "region_no", "credit_amt", "check_out_flag", "check_out_day",
                                                  "check_out_date", "zip", "sup_tel", "sup_fax"};
    BulkInsert partners(tx, "bi_t_supcust_info", partnerCols);
    int n = 0;
    for (const Supplier& s : kSuppliers) {
        const City& c = kCities[s.city];
        ++n;
        std::string addr = std::string(c.name) + "市" + c.district + c.road + std::to_string(10 + n * 17) + "号";
        std::string tel = std::string(c.tel) + "-" + pad(56780000 + n * 1111, 8);
        std::string fax = std::string(c.tel) + "-" + pad(56790000 + n * 1111, 8);
        partners.add({s.no, "S", s.name, addr, c.region, Decimal(0), "1", Decimal(30), nullDec(), c.zip, tel, fax});
    }
    for (int i = 0; i < kCustomers; ++i) {
        // Steps of 3 through ten cities reach each one before repeating (0, 3, 6, 9, 2 and so on),
        // so the 20 customers spread evenly, two to a city.
        const City& c = kCities[(i * 3) % 10];
        std::string name = std::string(c.name) + kCustomerWords[i] + kCustomerKinds[i % 5];
        std::string addr = std::string(c.name) + "市" + c.district + c.road + std::to_string(8 + i * 13) + "号";
        std::string tel = std::string(c.tel) + "-" + pad(62340000 + i * 2357, 8);
        static const double credit[] = {0, 20000, 50000, 100000, 10000};
        // The flag cycles through '0' to '3' and decides which of the two settlement fields is
        // filled: '1' sets check_out_day to 30, '2' sets check_out_date to 15, and the other two
        // flags leave both null.
        const char flag = static_cast<char>('0' + i % 4);
        Value day = flag == '1' ? Value(Decimal(30)) : nullDec();
        Value date = flag == '2' ? Value(Decimal(15)) : nullDec();
        partners.add({customerNo(i), "C", name, addr, c.region, Decimal::fromDouble(credit[i % 5]),
                      std::string(1, flag), day, date, c.zip, tel, nullText()});
    }
    // The answers of add() need no check, since an error in an earlier batch makes this flush()
    // fail as well. The 12 suppliers and 20 customers do not fill a batch of 200, so without the
    // flush none of them would be sent.
    if (!partners.flush()) { error = partners.error(); return -1; }

    // One table holds classes ('0'), brands ('1') and name groups ('2'), told apart by item_flag.
    for (const TopClass& t : kTopClasses)
        if (!demoExec(tx, "INSERT INTO bi_t_item_cls (item_clsno, item_flag, item_clsname) VALUES (?, '0', ?)",
                 {t.no, t.name}, error))
            return -1;
    for (const SubClass& sc : subClasses())
        if (!demoExec(tx, "INSERT INTO bi_t_item_cls (item_clsno, item_flag, item_clsname) VALUES (?, '0', ?)",
                 {sc.no, sc.name}, error))
            return -1;
    for (int b : ds.usedBrands)
        if (!demoExec(tx, "INSERT INTO bi_t_item_cls (item_clsno, item_flag, item_clsname) VALUES (?, '1', ?)",
                 {kBrands[b].no, kBrands[b].name}, error))
            return -1;
    for (const NameGroup& g : ds.nameGroups)
        if (!demoExec(tx, "INSERT INTO bi_t_item_cls (item_clsno, item_flag, item_clsname) VALUES (?, '2', ?)",
                 {g.no, g.name}, error))
            return -1;

    BulkInsert items(tx, "bi_t_item_info",
                     {"item_no", "item_subno", "item_name", "item_subname", "item_size", "unit_no", "num1", "num2",
                      "other1", "other2", "other3", "product_area", "item_clsno", "item_brand", "item_brandname",
                      "price", "base_price", "sale_price", "vip_price", "display_flag", "sup_no"});
    for (const Item& it : ds.items) {
        // Some columns hold other things than their names suggest: item_brandname gets the number
        // of the name group, other1 the shelf life and other3 the big unit. Empty texts for the
        // note, big unit and brand are stored as null.
        items.add({it.no, it.subno, it.name, it.subname, it.size, it.unit, it.num1, nullDec(),
                   it.note.empty() ? nullText() : Value(it.note), nullText(),
                   it.bigUnit.empty() ? nullText() : Value(it.bigUnit), it.area, it.cls,
                   it.brand.empty() ? nullText() : Value(it.brand), it.nameGroup, it.price, it.basePrice,
                   it.salePrice, it.vipPrice, std::string(1, it.display), it.sup});
    }
    if (!items.flush()) { error = items.error(); return -1; }

    // With a fixed seed the quantities depend only on the order of the draws. A stocked row takes
    // two draws and a loose item a third, so a change to the items, to stocked() or to the draws
    // below shifts the quantities that follow.
    Lcg rnd(20261221);
    BulkInsert stock(tx, "ic_t_branch_stock", {"item_no", "branch_no", "stock_qty", "cost_price"});
    for (std::size_t i = 0; i < ds.items.size(); ++i) {
        const Item& it = ds.items[i];
        for (int b = 0; b < 5; ++b) {
            if (!stocked(static_cast<int>(i), it, b)) continue;
            int qty = rnd.below(b == 0 ? 1200 : 300);
            // About one row in ten is set to no stock, so that sold-out items occur in each kind
            // of branch.
            if (rnd.below(10) == 0) qty = 0;
            // Loose goods get one decimal place from a further draw: 37 with the digit 4 becomes
            // the mantissa 374 with one place, 37.4. A quantity just set to 0 can therefore still
            // end up between 0.0 and 0.9.
            Decimal q = it.fresh ? Decimal::fromMantissa(qty * 10 + rnd.below(10), 1) : Decimal(qty);
            stock.add({it.no, kBranches[b].no, q, it.price});
        }
    }
    if (!stock.flush()) { error = stock.error(); return -1; }

    // loadAccountsDemo() books items in all three currencies, so their codes must stay. The rates
    // are parsed without a check and have to be valid decimals.
    const struct { const char* no; const char* name; const char* rate; } coins[] = {
        {"RMB", "人民币", "1"}, {"USD", "美元", "7.2000"}, {"HKD", "港币", "0.9200"}};
    for (const auto& c : coins)
        if (!demoExec(tx, "INSERT INTO bi_t_currency_info (coin_no, coin_name, coin_rate) VALUES (?, ?, ?)",
                 {c.no, c.name, *Decimal::parse(c.rate)}, error))
            return -1;

    const struct { const char* no; const char* name; } pays[] = {
        {"01", "现金"}, {"02", "支票"}, {"03", "银行转账"}, {"04", "信用卡"}};
    for (const auto& p : pays)
        if (!demoExec(tx, "INSERT INTO bi_t_payment_info (pay_way, pay_name) VALUES (?, ?)", {p.no, p.name}, error))
            return -1;

    // Customer prices of the first customers, on every fifth item in use.
    for (int c = 0; c < kCustPriceCustomers; ++c) {
        int k = 0;
        // Each customer starts at its own index and moves on by 5, so no item is priced for two of
        // them. Skipped items do not raise k: the third customer passes over index 22, which is
        // out of use, and reaches its eighth price at index 42 instead of 37.
        for (std::size_t i = static_cast<std::size_t>(c); i < ds.items.size() && k < kCustPricesEach; i += 5) {
            const Item& it = ds.items[i];
            if (it.display != '1' || it.fresh) continue;
            // Only the third customer has a discount besides the special price; the others store
            // 1.
            Decimal disc = c == 2 ? *Decimal::parse("0.95") : Decimal(1);
            Decimal price = (it.basePrice * *Decimal::parse("0.97")).round(2);
            if (!demoExec(tx,
                     "INSERT INTO bi_t_cust_price (cust_id, item_no, new_price, discount, oper_id, oper_date) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {customerNo(c), it.no, price, disc, "1001", demoDay()}, error))
                return -1;
            ++k;
        }
    }

    // Branch retail prices of 一分店 for a few items.
    for (int k = 0; k < kBranchPrices; ++k) {
        // Five percent above the retail price, rounded to one place: the first item at 4.50 gives
        // 4.725 and is stored as 4.7.
        const Item& it = ds.items[static_cast<std::size_t>(k * 11)];
        if (!demoExec(tx, "INSERT INTO bi_t_item_price (item_no, branch_no, sale_price) VALUES (?, ?, ?)",
                 {it.no, "001", (it.salePrice * *Decimal::parse("1.05")).round(1)}, error))
            return -1;
    }

    const struct { const char* id; const char* name; const char* branch; const char* pw; } opers[] = {
        {"1001", "系统管理员", "000", "1001"}, {"1002", "张丽", "001", "1002"}};
    for (const auto& o : opers) {
        // Only the hash goes to the database. An empty result counts as a failure and stops the
        // load, so no operator is stored without one.
        std::string hash = db::hashPassword(o.pw);
        if (hash.empty()) {
            error = "cannot hash the password of operator " + std::string(o.id);
            return -1;
        }
        if (!demoExec(tx,
                 "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no, pwd_hash, oper_status) "
                 "VALUES (?, ?, ?, ?, '1')",
                 {o.id, o.name, o.branch, hash}, error))
            return -1;
    }
    // The administrator may open every window ('*').
    if (!demoExec(tx, "INSERT INTO sa_t_operator_right (oper_id, win_name) VALUES ('1001', '*')", {}, error)) return -1;
    for (const char* w : kRights1002)
        if (!demoExec(tx, "INSERT INTO sa_t_operator_right (oper_id, win_name) VALUES ('1002', ?)", {w}, error))
            return -1;

    for (const SysVar& v : kSysVars)
        if (!demoExec(tx, "INSERT INTO sys_t_system (sys_var_id, sys_var_name, sys_var_value) VALUES (?, ?, ?)",
                 {v.id, v.name, v.value}, error))
            return -1;
    // These loaders run after the basic data because they build on it: loadAccountsDemo(), for
    // one, books items for partners such as C002 and S001. They share this transaction, so a
    // failure in one fails the whole load.
    if (loadSalesDemo(tx, error) != 0) return -1;
    if (loadAccountsDemo(tx, error) != 0) return -1;
    if (loadStockFlowDemo(tx, error) != 0) return -1;
    if (loadPickupGrantsDemo(tx, error) != 0) return -1;
    if (loadStockReportsDemo(tx, error) != 0) return -1;
    if (loadQueriesDemo(tx, error) != 0) return -1;
    if (loadDocumentQueryDemo(tx, error) != 0) return -1;
    if (loadPickupPrintDemo(tx, error) != 0) return -1;
    if (loadPickupBillsDemo(tx, error) != 0) return -1;
    // The marker comes last, when everything before it has succeeded.
    if (!demoExec(tx, "INSERT INTO sys_t_system (sys_var_id, sys_var_name, sys_var_value) VALUES (?, ?, ?)",
             {kDemoMarker, "演示数据版本", "1"}, error))
        return -1;
    return 0;
}

}  // namespace

// Zero affected rows count as success; only a negative answer is an error. The fallback text keeps
// error from staying empty when the database gives no message.
bool demoExec(host::Transaction& tx, const std::string& sql, const host::Values& params, std::string& error) {
    if (tx.execute(sql, params) >= 0) return true;
    error = tx.SQLErrText.empty() ? "database error" : tx.SQLErrText;
    return false;
}

// Works from the tables in memory and needs no connection. A rule changed in load() must be
// changed here too wherever the number is not taken from a shared table.
DemoCounts demoCounts() {
    const DataSet& ds = dataSet();
    DemoCounts c;
    c.branches = static_cast<int>(std::size(kBranches));
    c.suppliers = static_cast<int>(std::size(kSuppliers));
    c.customers = kCustomers;
    // The face value items are not part of dataSet(), so their number is added.
    c.items = static_cast<int>(ds.items.size()) + pickupFaceValueItemCount();
    for (std::size_t i = 0; i < ds.items.size(); ++i) {
        if (ds.items[i].display != '1') ++c.itemsNotInUse;
        for (int b = 0; b < 5; ++b)
            if (stocked(static_cast<int>(i), ds.items[i], b)) ++c.stockRows;
    }
    c.classes = static_cast<int>(std::size(kTopClasses) + subClasses().size());
    c.brands = static_cast<int>(ds.usedBrands.size());
    c.nameGroups = static_cast<int>(ds.nameGroups.size());
    // The lists of currencies, operators and payment ways are local to load(), so their sizes are
    // repeated here as plain numbers and must follow any change there.
    c.currencies = 3;
    c.operators = 2;
    c.roles = 1;
    // The 1 is the administrator's single '*' row; the rest are the windows of operator 1002.
    c.rights = 1 + static_cast<int>(std::size(kRights1002));
    c.custPrices = kCustPriceCustomers * kCustPricesEach;
    c.branchPrices = kBranchPrices;
    c.regions = static_cast<int>(std::size(kRegions));
    c.paymentWays = 4;
    // The extra one is the marker row, which is not in kSysVars.
    c.systemVars = static_cast<int>(std::size(kSysVars)) + 1;
    return c;
}

bool demoDataLoaded(host::Transaction& tx, bool& loaded, std::string& error) {
    host::Value n(0LL);
    // A count gives a row even when nothing matches, so any answer but 0 is a failure; loaded then
    // keeps its old value.
    if (tx.selectInto("SELECT count(*) FROM sys_t_system WHERE sys_var_id = ?", {Value(kDemoMarker)}, {&n}) != 0) {
        error = "cannot read sys_t_system: " + tx.SQLErrText;
        return false;
    }
    loaded = n.lng() > 0;
    return true;
}

// Answers 1 after loading, 0 if the data was already there and -1 with error set on a failure.
int loadDemoData(host::Transaction& tx, std::string& error) {
    if (installSchema(tx, error) < 0) return -1;
    // The whole data set in one unit, under the schema lock.
    db::UnitOfWork unit(tx);
    bool loaded = false;
    // The lock must come before the marker is read. Otherwise two programs starting together could
    // both find no marker and both load the data.
    if (!lockSchema(tx, error) || !demoDataLoaded(tx, loaded, error)) return -1;
    if (loaded) return 0;  // the unit's end releases the lock
    std::string why;
    // A failure leaves before the commit, so the marker is not committed either and a later start
    // can try again.
    if (load(tx, why) != 0) {
        error = "demo data: " + why;
        return -1;
    }
    // Nothing counts as loaded until this commit succeeds; its error text comes from the unit and
    // not from load().
    if (!unit.commit()) {
        error = "demo data: " + unit.text();
        return -1;
    }
    return 1;
}

}  // namespace data
