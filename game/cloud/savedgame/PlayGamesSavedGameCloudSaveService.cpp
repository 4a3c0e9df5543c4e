#include "game/cloud/savedgame/PlayGamesSavedGameCloudSaveService.h"

#include <memory>
#include <string>

#include "engine/device/Clock.h"
#include "engine/device/Guid.h"
#include "game/cloud/snapshot/SavedGameSnapshotMerger.h"

namespace tarn::authcloudsave {

namespace {

// A chunk the caller holds at the same revision and did not ask for again.
bool CallerHasChunk(const CloudSyncRequest& request, const std::string& id, std::int64_t revision) {
  if (request.KnownRevision <= 0 || request.RequiredChunks.contains(id)) return false;
  const auto known = request.KnownChunkRevisions.find(id);
  return known != request.KnownChunkRevisions.end() && known->second == revision;
}

}  // namespace

CloudSyncResponse PlayGamesSavedGameCloudSaveService::Plan(const CloudSyncRequest& request,
                                                           const SavedGameSnapshot* current,
                                                           std::optional<SavedGameSnapshot>& next) {
  next.reset();
  const std::string main(SavedGameSnapshot::MainChunk);
  CloudSyncView view;
  if (current != nullptr) {
    view.Exists = true;
    view.Revision = current->Revision;
    for (const auto& [id, chunk] : current->Chunks)
      if (id != main && chunk) view.ChunkRevisions.emplace(id, chunk->Revision);
    view.PendingOperationCommitted =
        request.PendingOperationId.has_value() && current->HasOperation(*request.PendingOperationId);
    view.Chunks.emplace(main, current->GetRecords(main));
    if (!request.ReadMainOnly) {
      for (const auto& [id, chunk] : current->Chunks) {
        if (id == main || !chunk || CallerHasChunk(request, id, chunk->Revision)) continue;
        view.Chunks.emplace(id, chunk->Records());
      }
    }
  }

  std::optional<CloudSyncPlan> planned = request.Planner ? request.Planner(view) : std::nullopt;
  CloudSyncResponse response;
  response.Plan = planned ? std::move(*planned) : CloudSyncPlan{};
  response.Revision = view.Revision;
  response.ChunkRevisions = view.ChunkRevisions;
  response.View = std::move(view);
  const CloudSyncPlan& plan = *response.Plan;
  if (!plan.HasWrites()) return response;

  SavedGameSnapshot snapshot;
  snapshot.Revision = current != nullptr ? current->Revision + 1 : 1;
  snapshot.Writer = request.WriterId;
  snapshot.UpdatedAtUtcMs = engine::Clock::UtcNow().ToUnixTimeMilliseconds();
  if (current != nullptr) {
    snapshot.Chunks = current->Chunks;
    snapshot.Operations = current->Operations;
  }
  for (const auto& [id, records] : plan.ChunksToWrite) {
    snapshot.SetChunk(id, records, snapshot.Revision);
    if (id != main) response.ChunkRevisions.insert_or_assign(id, snapshot.Revision);
  }
  if (!snapshot.Chunks.contains(main)) snapshot.SetChunk(main, {}, snapshot.Revision);

  auto operation = std::make_shared<SavedGameOperation>();
  operation->Id = request.OperationId.empty() ? engine::Guid::NewGuid() : request.OperationId;
  SavedGameSnapshotMerger::AddParents(*operation, current, snapshot, request.IsAdditiveKey);
  snapshot.AddOperation(std::move(operation));
  response.Revision = snapshot.Revision;
  next = std::move(snapshot);
  return response;
}

}  // namespace tarn::authcloudsave
