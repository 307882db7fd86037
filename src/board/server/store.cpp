// SPDX-License-Identifier: MIT
#include "board/server/store.h"

namespace board {

// Picks the backend by the prefix of the database string: sqlite:board.db opens the file board.db,
// while a PostgreSQL URL is passed on whole.
std::unique_ptr<Store> OpenStore(const std::string& database) {
    if (database.rfind("sqlite:", 0) == 0) return OpenSqlite(database.substr(7));
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
        return OpenPostgres(database);
    throw std::runtime_error("--database takes sqlite:PATH or postgresql://...");
}

}  // namespace board
