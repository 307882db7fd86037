// SPDX-License-Identifier: MIT
#include "platform/web/web_board.h"

#include <emscripten.h>

namespace {

EM_JS(int, PageBoard, (), { return Module.frostmereBoard && Module.frostmereBoard.here ? 1 : 0; });

// slice copies the bytes out of the game's memory, so the caller may change or free them once this
// returns.
EM_JS(int, PagePost, (const unsigned char* bytes, int size), {
    if (!Module.frostmereBoard || !Module.frostmereBoard.here) return 0;
    return Module.frostmereBoard.post(HEAPU8.slice(bytes, bytes + size)) ? 1 : 0;
});

// -1 while the post is under way; else its status (0: no answer), with the answer's fields
// (board.js reads them off the body): found[i] is 1 where rank, of, day, error is there.
EM_JS(int, PageAnswer,
      (int* object, int* found, int* rank, int* of, char* day, int day_size, char* error,
       int error_size),
      {
          var a = Module.frostmereBoard ? Module.frostmereBoard.answer() : null;
          if (!a) return -1;
          HEAP32[object >> 2] = a.object ? 1 : 0;
          var fields = [ a.rank, a.of, a.day, a.error ];
          for (var i = 0; i < 4; ++i) HEAP32[(found >> 2) + i] = fields[i] == null ? 0 : 1;
          HEAP32[rank >> 2] = a.rank || 0;
          HEAP32[of >> 2] = a.of || 0;
          stringToUTF8(a.day || "", day, day_size);
          stringToUTF8(a.error || "", error, error_size);
          return a.status;
      });

}  // namespace

namespace web {

bool PageHasBoard() {
    return PageBoard() != 0;
}

bool StartHuntPost(const std::vector<unsigned char>& hunt) {
    return PagePost(hunt.data(), static_cast<int>(hunt.size())) != 0;
}

// While the post is under way this returns false and leaves reply untouched. After that it returns
// true whatever the outcome, so a failure is told by the reply and not by the result.
bool HuntPostAnswered(board::Reply& reply) {
    int object = 0, found[4] = {}, rank = 0, of = 0;
    // The page's texts are cut to fit, at most 31 and 255 bytes before the closing zero.
    char day[32] = {}, error[256] = {};
    const int status = PageAnswer(&object, found, &rank, &of, day, sizeof day, error, sizeof error);
    if (status < 0) return false;
    // No answer came, so there are no fields to read: the reply is reset and carries the page's
    // own error text, or a general one when that is empty.
    if (status == 0) {
        reply = board::Reply{};
        reply.reason = error[0] ? error : "no answer from the board";
        return true;
    }
    board::Answer answer;
    answer.status = status;
    answer.object = object != 0;
    // The flags tell a missing field from a zero one: a missing rank also arrives as 0, but with
    // found[0] at 0, and is then not set in the answer.
    if (found[0]) answer.rank = rank;
    if (found[1]) answer.of = of;
    if (found[2]) answer.day = day;
    if (found[3]) answer.error = error;
    reply = board::ReadAnswer(answer);
    return true;
}

}  // namespace web
