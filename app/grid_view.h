// A host grid on screen. Grid, tabular and crosstab grids are tables
// (GridTable over GridModel); freeform grids are forms of label and field
// (GridForm). GridView holds the one that fits the grid's current
// definition and switches when a script gives the grid another one.
#pragma once

#include <QLabel>
#include <QWidget>
#include <string>

#include "app/grid_form.h"
#include "app/grid_table.h"
#include "host/datawindow.h"

class QStackedLayout;

namespace app {

class GridView : public QWidget, public host::GridListener {
    Q_OBJECT
public:
    explicit GridView(host::DataWindow& dw, QWidget* parent = nullptr);
    ~GridView() override;
    host::DataWindow* grid() const { return dw_; }
    void detach();

    GridTable* table() const { return table_; }
    GridForm* form() const { return form_; }

    // The summary band's texts and sums under a table ("" when it has none).
    QString summaryText() const;
    QLabel* summaryBar() const { return summary_; }

    // The stamp over the grid ("已审核"); empty text hides it.
    void setStamp(const QString& text);
    QLabel* stamp() const { return stamp_; }

    void definitionChanged(host::DataWindow&) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    void placeStamp();
    void refreshSummary();

    host::DataWindow* dw_;
    QStackedLayout* stack_;
    GridTable* table_ = nullptr;
    GridForm* form_ = nullptr;
    QLabel* stamp_;
    QLabel* summary_ = nullptr;
    bool freeform_ = false;
    bool summaryPending_ = false;
    bool stampRoom_ = false;  // the form keeps room above its fields for the stamp
};

bool isFreeform(const host::DataWindow& dw);

}  // namespace app
