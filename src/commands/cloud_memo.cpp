/*
 * Serves the memo commands by filling a request record and handing it to send_planner_request,
 * whose template argument names the reply record. Creating, updating and deleting read the record
 * straight from the arguments; listing fills it by hand so that it can tidy the values first.
 */
#include <string>

#include "cloud/planner_records.h"
#include "commands/cloud.h"
#include "commands/planner_call.h"
#include "core/record_args.h"
#include "core/text.h"

namespace zemlo::commands {

Result<std::string> get_memos(const InvokeCall& call) {
    const auto args = args_of(call, "get_memos");
    cloud::GetMemosRequest request;
    request.uid = ZTRY(args.required_text("uid"));
    const auto offset = ZTRY(args.optional_i64("offset"));
    const auto kind = ZTRY(args.optional_text("kind"));

    // Absent, zero and negative offsets all become 0, so -5 is not an error.
    request.offset = offset && *offset > 0 ? *offset : 0;
    if (kind) {
        std::string k = text::ascii_lower(text::trim(*kind));
        if (k == "todo" || k == "note") request.kind = std::move(k);
    }
    return send_planner_request<cloud::GetMemosResult>("getMemos", request);
}

Result<std::string> create_memo(const InvokeCall& call) {
    const auto request =
        ZTRY(record::read_args<cloud::CreateMemoRequest>(args_of(call, "create_memo")));
    return send_planner_request<cloud::MemoMutationResult>("createMemo", request);
}

Result<std::string> update_memo(const InvokeCall& call) {
    const auto request =
        ZTRY(record::read_args<cloud::UpdateMemoRequest>(args_of(call, "update_memo")));
    return send_planner_request<cloud::MemoMutationResult>("updateMemo", request);
}

Result<std::string> delete_memo(const InvokeCall& call) {
    const auto request =
        ZTRY(record::read_args<cloud::DeleteMemoRequest>(args_of(call, "delete_memo")));
    return send_planner_request<cloud::DeleteMemoResult>("deleteMemo", request);
}

}  // namespace zemlo::commands
