// SPDX-License-Identifier: MIT
#include "board/server/store.h"

namespace board {

std::vector<std::string> SchemaSteps(const Dialect& d) {
    return {
        std::string("CREATE TABLE hunts (id ") + d.id_column +
            ", day TEXT NOT NULL, name TEXT NOT NULL, score INTEGER NOT NULL,"
            " chicken INTEGER NOT NULL, rabbit INTEGER NOT NULL, mouse INTEGER NOT NULL,"
            " deer INTEGER NOT NULL, frames BIGINT NOT NULL, random_value BIGINT NOT NULL,"
            " state TEXT NOT NULL, played TEXT NOT NULL UNIQUE, submitted BIGINT NOT NULL,"
            " hidden INTEGER NOT NULL DEFAULT 0);"
            "CREATE INDEX hunts_by_rank ON hunts (day, hidden, score DESC, id);"
            "CREATE TABLE recordings (hunt_id BIGINT PRIMARY KEY REFERENCES hunts (id),"
            " bytes " +
            d.blob_type + " NOT NULL);",
        // The rules version each hunt was played by; the hunts before it were all version 1.
        "ALTER TABLE hunts ADD COLUMN rules INTEGER NOT NULL DEFAULT 1;",
    };
}

}  // namespace board
