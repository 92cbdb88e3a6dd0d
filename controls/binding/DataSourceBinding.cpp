/*
 * Binds one data link to a named data source through ModuleBindings, keeping the id of a request
 * still waiting so that a new name, a direct source or destruction withdraws it first.
 */
#include "controls/binding/DataSourceBinding.h"

#include "data/dataset/TDataLink.h"
#include "data/module/ModuleBindings.h"

DataSourceBinding::~DataSourceBinding() {
    cancelPending();
}

void DataSourceBinding::cancelPending() {
    if (pending_)
        ModuleBindings::cancel(*pending_);
    pending_.reset();
}

void DataSourceBinding::setName(const QString& name) {
    cancelPending();
    name_ = name;
    if (name.isEmpty()) {
        link_.setDataSource(nullptr);
        return;
    }
    // The callback runs at once when the module exists, else later; only a
    // request still waiting may be withdrawn.
    struct Requesting {
        bool& flag;
        explicit Requesting(bool& f) : flag(f) { flag = true; }
        ~Requesting() { flag = false; }
    };
    // A callback that runs while requesting_ is set has bound at once, so no id is kept as
    // pending.
    boundAtOnce_ = false;
    int id = 0;
    {
        Requesting during(requesting_);
        id = ModuleBindings::bindDataSource(name.toStdString(), [this](TDataSource* s) {
            if (requesting_)
                boundAtOnce_ = true;
            // A late callback clears pending_ so that a later cancel sends nothing.
            pending_.reset();
            link_.setDataSource(s);
        });
    }
    if (!boundAtOnce_)
        pending_ = id;
}

void DataSourceBinding::setDataSource(TDataSource* source) {
    cancelPending();
    name_.clear();
    link_.setDataSource(source);
}
