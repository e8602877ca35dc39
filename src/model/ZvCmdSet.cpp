// The command-set reader and its graph queries.
#include "model/ZvCmdSet.h"

#include "model/ZvProject.h"

ZvCmdSet ZvCmdSet::FromJObject(const Json& o) {
  using P = ZvProject;
  ZvCmdSet s;
  if (!o.is_object()) return s;
  s.id = P::S(&o, "id", s.id);
  s.name = P::S(&o, "name", s.name);
  if (const auto it = o.find("groups"); it != o.end() && it->is_array()) {
    for (const Json& e : *it) {
      if (!e.is_object()) continue;
      ZvInstrGroup g;
      g.id = P::S(&e, "id", g.id);
      if (g.id.empty()) continue;
      g.name = P::S(&e, "name", g.name);
      s.groups.push_back(std::move(g));
    }
  }
  if (const auto it = o.find("nodes"); it != o.end() && it->is_array()) {
    for (const Json& e : *it) {
      if (!e.is_object()) continue;
      ZvInstrNode n;
      n.id = P::S(&e, "id", n.id);
      if (n.id.empty()) continue;
      n.title = P::S(&e, "title", n.title);
      n.x = P::F(&e, "x", n.x);
      n.y = P::F(&e, "y", n.y);
      n.grp = P::S(&e, "grp", n.grp);
      if (const auto act = e.find("act"); act != e.end() && act->is_object()) n.act = ZvAction::FromJObject(*act);
      s.nodes.push_back(std::move(n));
    }
  }
  if (const auto it = o.find("edges"); it != o.end() && it->is_array()) {
    for (const Json& e : *it) {
      if (!e.is_object()) continue;
      ZvInstrEdge ed;
      ed.from = P::S(&e, "from", ed.from);
      ed.to = P::S(&e, "to", ed.to);
      ed.delayMs = P::I(&e, "ms", ed.delayMs);
      if (ed.from.empty() || ed.to.empty()) continue;
      s.edges.push_back(std::move(ed));
    }
  }
  return s;
}

const ZvInstrNode* ZvCmdSet::FindNode(const std::string& nodeId) const {
  if (nodeId.empty()) return nullptr;
  for (const ZvInstrNode& n : nodes)
    if (n.id == nodeId) return &n;
  return nullptr;
}

const ZvInstrGroup* ZvCmdSet::FindGroup(const std::string& groupId) const {
  if (groupId.empty()) return nullptr;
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
