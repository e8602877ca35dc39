// The command-set reader and its graph queries.
#include "model/ZvCmdSet.h"

#include "model/ZvMembers.h"
#include "model/ZvProject.h"

ZvCmdSet ZvCmdSet::FromJObject(const Json& o) {
  using P = ZvProject;
  ZvCmdSet s;
  if (!o.is_object()) return s;
  const ZvMembers j(&o);
  P::ReadS(j, "id", s.id);
  P::ReadS(j, "name", s.name);
  if (const Json* list = j.Find("groups"); list && list->is_array()) {
    for (const Json& e : *list) {
      if (!e.is_object()) continue;
      const ZvMembers m(&e);
      ZvInstrGroup g;
      P::ReadS(m, "id", g.id);
      if (g.id.empty()) continue;
      P::ReadS(m, "name", g.name);
      s.groups.push_back(std::move(g));
    }
  }
  if (const Json* list = j.Find("nodes"); list && list->is_array()) {
    for (const Json& e : *list) {
      if (!e.is_object()) continue;
      const ZvMembers m(&e);
      ZvInstrNode n;
      P::ReadS(m, "id", n.id);
      if (n.id.empty()) continue;
      P::ReadS(m, "title", n.title);
      P::ReadF(m, "x", n.x);
      P::ReadF(m, "y", n.y);
      P::ReadS(m, "grp", n.grp);
      if (const Json* act = m.Find("act"); act && act->is_object()) n.act = ZvAction::FromJObject(*act);
      s.nodes.push_back(std::move(n));
    }
  }
  if (const Json* list = j.Find("edges"); list && list->is_array()) {
    for (const Json& e : *list) {
      if (!e.is_object()) continue;
      const ZvMembers m(&e);
      ZvInstrEdge ed;
      P::ReadS(m, "from", ed.from);
      P::ReadS(m, "to", ed.to);
      P::ReadI(m, "ms", ed.delayMs);
      if (ed.from.empty() || ed.to.empty()) continue;
      s.edges.push_back(std::move(ed));
    }
  }
  s.Reindex();
  return s;
}

void ZvCmdSet::Reindex() {
  _nodeIndex.Build(nodes.size(), [&](uint32_t i) { return i < nodes.size() ? &nodes[i].id : nullptr; });
  _groupIndex.Build(groups.size(), [&](uint32_t i) { return i < groups.size() ? &groups[i].id : nullptr; });
}

const ZvInstrNode* ZvCmdSet::FindNode(const std::string& nodeId) const {
  if (nodeId.empty()) return nullptr;
  if (_nodeIndex.Built()) {
    const uint32_t e = _nodeIndex.First(nodeId, [&](uint32_t i) { return i < nodes.size() ? &nodes[i].id : nullptr; });
    return e == ZvKeyIndex::kNone ? nullptr : &nodes[e];
  }
  for (const ZvInstrNode& n : nodes)
    if (n.id == nodeId) return &n;
  return nullptr;
}

const ZvInstrGroup* ZvCmdSet::FindGroup(const std::string& groupId) const {
  if (groupId.empty()) return nullptr;
  if (_groupIndex.Built()) {
    const uint32_t e =
        _groupIndex.First(groupId, [&](uint32_t i) { return i < groups.size() ? &groups[i].id : nullptr; });
    return e == ZvKeyIndex::kNone ? nullptr : &groups[e];
  }
  for (const ZvInstrGroup& g : groups)
    if (g.id == groupId) return &g;
  return nullptr;
}

bool ZvCmdSet::IsInnerEdge(const ZvInstrEdge* edge, const std::string& groupId) const {
  if (!edge || groupId.empty()) return false;
  const ZvInstrNode* a = FindNode(edge->from);
  const ZvInstrNode* b = FindNode(edge->to);
  return a && b && a->grp == groupId && b->grp == groupId;
}

std::vector<std::string> ZvCmdSet::GroupEntryNodes(const std::string& groupId) const {
  std::vector<std::string> out;
  if (groupId.empty() || !FindGroup(groupId)) return out;
  for (const ZvInstrNode& n : nodes) {
    if (n.grp != groupId || n.act.kind == ZvActionKind::Start) continue;
    bool entered = false;
    for (const ZvInstrEdge& e : edges) {
      if (e.to == n.id && IsInnerEdge(&e, groupId)) {
        entered = true;
        break;
      }
    }
    if (!entered) out.push_back(n.id);
  }
  return out;
}
