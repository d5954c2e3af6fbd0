/*
 * Builds the tree popup's fixed entries once, hidden, and wires the last three to events of
 * whatever tree ltv_menu points to.
 */
#include "framework/tree_menu.h"

#include <string>

namespace framework {

pub_m_tree_property::pub_m_tree_property()
    : host::Menu("pub_m_tree_property"), m_property(add("m_property", "属性")) {
    static const char* kTreeEvents[] = {"ue_tv_insert", "ue_tv_delete", "ue_tv_modi"};
    static const char* kTexts[] = {"按类别组织数据", "按品牌组织数据", "按品名组织数据"};
    for (int i = 1; i <= 13; ++i) {
        // Entries after 10 take their text and event by i - 11: entry 12 uses index 1,
        // ue_tv_delete.
        std::string text = i == 10 ? "-" : i > 10 ? kTexts[i - 11] : "";
        host::Menu& e = m_property.add("m_" + std::to_string(i), text);
        e.Visible = false;
        if (i > 10) {
            std::string event = kTreeEvents[i - 11];
            e.on("clicked", [this, event](const host::Values&) {
                // The pointer is read at click time, so the tree may be set or changed after
                // construction; with none set the click does nothing.
                if (ltv_menu) ltv_menu->TriggerEvent(event);
                return host::Value(0);
            });
        }
    }
}

}  // namespace framework
