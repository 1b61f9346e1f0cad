#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_cloud.h"

namespace zemlo::fake_cloud {

// The database's read-only REST interface under "/v1/rdb/rest/{table}", over tables held in
// memory. A GET reads the query as a form: `select` (a column list or "*"), filters
// `{column}=eq.{value}` (the value literal, compared with the column's text), `order` (keys
// `{column}.asc|desc`, nulls last ascending and first descending), `limit` and `offset`. Errors
// are shaped as the real service's: 401 without a "Bearer eyJ…" key, 406 when Accept-Profile is
// not "public", 404 for an unknown table, 400 for an unknown column or operator.
// `website_categories` starts with a small tree of three levels (some rows not approved);
// `website_recents` starts empty. POST /__control/rows {table, rows} replaces a table.
class RestTables {
public:
    using Row = nlohmann::ordered_json;

    RestTables();

    // Runs `change` on the rows of `table` (created when new) under the store's lock.
    void update(const std::string& table, const std::function<void(std::vector<Row>&)>& change);
    void replace(const std::string& table, std::vector<Row> rows);

    test::HttpReply get(const test::HttpRequest& request);

private:
    struct Table {
        std::set<std::string> columns;
        std::vector<Row> rows;
    };
    std::mutex mu_;
    std::map<std::string, Table, std::less<>> tables_;
};

// Routes the REST interface and its control endpoint on `cloud`.
std::shared_ptr<RestTables> add_rest_tables(FakeCloud& cloud);

}  // namespace zemlo::fake_cloud
