// A command set: a flow graph of nodes (each with one action), groups and delayed edges.
#pragma once

#include <string>
#include <vector>

#include "model/ZvAction.h"
#include "model/ZvJson.h"
#include "model/ZvKeyIndex.h"

struct ZvInstrNode {
  std::string id;     // "id" (elements without one are skipped)
  std::string title;  // "title"
  float x = 0;        // "x"
  float y = 0;        // "y"
  std::string grp;    // "grp": id of the node's group
  ZvAction act;       // "act"; kind "start" marks an entry node that runs nothing
  bool operator==(const ZvInstrNode&) const = default;
};

struct ZvInstrGroup {
  std::string id;             // "id" (elements without one are skipped)
  std::string name = "分组";  // "name"
  bool operator==(const ZvInstrGroup&) const = default;
};

struct ZvInstrEdge {
  std::string from;   // "from"
  std::string to;     // "to"
  int delayMs = 500;  // "ms": pause before the step at `to`
  bool operator==(const ZvInstrEdge&) const = default;
};

struct ZvCmdSet {
  std::string id;               // "id"
  std::string name = "指令集";  // "name"
  std::vector<ZvInstrNode> nodes;
  std::vector<ZvInstrEdge> edges;
  std::vector<ZvInstrGroup> groups;

  // Reads one command set and indexes its nodes and groups; skips what it cannot use. Throws
  // ZvReadFault only through node actions.
  static ZvCmdSet FromJObject(const Json& o);
  // Builds the indexes of nodes and groups by id; a set never indexed is searched in order, one
  // edited after indexing must be indexed again.
  void Reindex();

  // First node / group with that id; nullptr for an empty id or when none matches.
  const ZvInstrNode* FindNode(const std::string& nodeId) const;
  const ZvInstrGroup* FindGroup(const std::string& groupId) const;
  // Both ends are nodes of the set (first match) whose grp is the non-empty group id.
  bool IsInnerEdge(const ZvInstrEdge* edge, const std::string& groupId) const;
  // Ids of the group's nodes, in order, that are not "start" nodes and have no incoming inner edge.
  std::vector<std::string> GroupEntryNodes(const std::string& groupId) const;
  bool operator==(const ZvCmdSet&) const = default;

 private:
  ZvKeyIndex _nodeIndex;
  ZvKeyIndex _groupIndex;
};
