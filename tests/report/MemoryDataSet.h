/*
 * Serves report tests as a TReportDataAccess held in memory: fixed columns, rows of optional text,
 * and a cursor over them. open() starts at row 0 and counts only real opens in opens, and failOpen
 * makes it throw instead. disableControls and enableControls move disabled up and down, so
 * balanced calls leave it at 0. Bookmarks are row indexes held in std::any. The filter and its
 * flag are stored but never applied.
 */
#pragma once
// A data set in memory behind the report data interface: rows of text, and
// counters that show what a connection did to it.
#include "report/data/ReportDataAccess.h"

#include <QStringList>
#include <optional>

class MemoryDataSet : public TReportDataAccess {
public:
    MemoryDataSet(QStringList columns, std::vector<std::vector<std::optional<QString>>> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}

    QString name() const override { return QStringLiteral("MemoryDataSet"); }
    bool active() const override { return active_; }
    void open() override {
        if (failOpen)
            throw std::runtime_error("open refused");
        // Opening an already active set neither moves the cursor nor counts as an open.
        if (!active_) {
            active_ = true;
            cur_ = 0;
            eof_ = rows_.empty();
            ++opens;
        }
    }
    void close() override { active_ = false; }
    void first() override {
        cur_ = 0;
        eof_ = rows_.empty();
    }
    // At the last row the cursor stays put and eof is set. With no rows, cur_ stays 0.
    void next() override {
        if (cur_ + 1 < int(rows_.size()))
            ++cur_;
        else
            eof_ = true;
    }
    // Not an override. It puts the cursor on the last row (row 0 when empty) and sets eof at once.
    void last() {
        cur_ = std::max(0, int(rows_.size()) - 1);
        eof_ = true;
    }
    bool eof() const override { return eof_; }
    bool isEmpty() const override { return !active_ || rows_.empty(); }
    void disableControls() override { ++disabled; }
    void enableControls() override { --disabled; }
    std::any takeBookmark() override { return cur_; }
    // Clears eof. Throws std::bad_any_cast if the bookmark does not hold an int.
    void gotoBookmark(const std::any& b) override {
        cur_ = std::any_cast<int>(b);
        eof_ = false;
    }
    void freeBookmark(std::any& b) override { b.reset(); }
    QString filter() const override { return filter_; }
    void setFilter(const QString& f) override { filter_ = f; }
    bool filtered() const override { return filtered_; }
    void setFiltered(bool f) override { filtered_ = f; }
    // Every column is reported as a size-20 string, with its name used for both name fields.
    std::vector<TReportFieldInfo> fields() const override {
        std::vector<TReportFieldInfo> out;
        for (const QString& c : columns_)
            out.push_back({c, c, TReportFieldType::ftString, 20});
        return out;
    }
    int fieldCount() const override { return int(columns_.size()); }
    // Indexes rows_ with no checks, so callers must not read from an empty set or past eof. A null
    // reads as an empty QString.
    bool isNull(int f) const override { return !rows_[size_t(cur_)][size_t(f)].has_value(); }
    QVariant value(int f) const override { return displayText(f); }
    QString displayText(int f) const override {
        return rows_[size_t(cur_)][size_t(f)].value_or(QString());
    }

    int current() const { return cur_; }
    void setCurrent(int row) { cur_ = row; }
    int disabled = 0;
    int opens = 0;
    bool failOpen = false;

private:
    QStringList columns_;
    std::vector<std::vector<std::optional<QString>>> rows_;
    bool active_ = false;
    int cur_ = 0;
    bool eof_ = true;
    QString filter_;
    bool filtered_ = false;
};
