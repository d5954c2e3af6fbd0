// A freeform grid on screen: a form of label and field laid out by the
// definition's positions.
#pragma once

#include <QLabel>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "host/datawindow.h"

namespace app {

// A freeform grid: one label and one field per shown column of the current
// row, the grid's buttons, computed fields and free texts.
class GridForm : public QWidget, public host::GridListener {
    Q_OBJECT
public:
    explicit GridForm(host::DataWindow& dw, QWidget* parent = nullptr);
    ~GridForm() override;
    void detach();
    // The field widget of a column (QLineEdit, QComboBox, QCheckBox or QLabel).
    QWidget* field(const std::string& column) const;
    // The label of a free text object (a stamp such as "已审核"), nullptr when none.
    QLabel* textObject(const std::string& name) const;
    // Puts the focus on the first field the operator can enter (tab
    // order); false when there is none.
    bool enterFirstField();

    // --- host::GridListener ---
    void rowsInserted(host::DataWindow&, long, long) override { refresh(); }
    void rowsDeleted(host::DataWindow&, long, long) override { refresh(); }
    void rowsChanged(host::DataWindow&, long, long) override { refresh(); }
    void itemChanged(host::DataWindow&, long, int) override { refresh(); }
    void rowsRetrieved(host::DataWindow&, long) override { refresh(); }
    void gridReset(host::DataWindow&) override { refresh(); }
    void currentChanged(host::DataWindow&, long, int) override { refresh(); }
    void propertyModified(host::DataWindow&, const std::string&, const std::string&) override;
    void definitionChanged(host::DataWindow&) override { scheduleRebuild(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Field {
        std::string name;
        int column = 0;     // 0 for computed fields
        std::string style;
        QLabel* label = nullptr;
        QWidget* widget = nullptr;
        bool dirty = false;  // the operator typed since the last refresh
    };
    void rebuild();
    // Rebuilds after the current event (a field's own signal may be running).
    void scheduleRebuild();
    void refresh();
    long row() const;
    void commit(Field& f);
    void focusField(Field& f);
    // Puts the focus back on a field whose value was refused.
    void backToRefused(QWidget* field);
    Field* fieldOf(QObject* w);
    // The field after (before) `from` in tab order that the operator can
    // enter now; "" asks for the first (last). nullptr when none.
    Field* nextField(const std::string& from, bool forward);
    // After Enter or Tab was accepted: the next field, or the window's next control.
    void moveOn(const std::string& from, bool forward);

    host::DataWindow* dw_;
    std::vector<Field> fields_;
    std::map<std::string, QLabel*> texts_;
    std::vector<std::pair<std::string, QWidget*>> buttons_;
    QWidget* body_ = nullptr;
    bool refreshing_ = false;
    bool committing_ = false;
    bool rebuildPending_ = false;
};

}  // namespace app
