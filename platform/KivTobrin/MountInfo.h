#pragma once
// How a table is mounted: written by this process (type 0) or read from
// another (type 2), and for a written table what its collection holds.
#include <optional>
#include <string>
#include <utility>

#include "platform/Pelko/Types.h"

namespace KivTobrin {

// A written table's collection: its name, how many records its writer
// expects (the table is made with room for at least that many, and never
// fewer slots than the library's default) and whether the records an
// earlier writer left are dropped rather than kept.
struct CollectionInfo {
   std::string name;
   Pelko::U32 count = 0;
   bool dropEarlierRecords = false;
};

class MountInfo {
public:
   enum Type : Pelko::U8 { write_ = 0, read_ = 2 };

   explicit MountInfo(Pelko::U8 type) : type_(type) {}
   Pelko::U8 type() const { return type_; }
   bool writes() const { return type_ == write_; }
   bool reads() const { return type_ == read_; }

   void collectionInfoIs(CollectionInfo info) { collectionInfo_ = std::move(info); }
   std::optional<CollectionInfo> const& collectionInfo() const { return collectionInfo_; }

private:
   Pelko::U8 type_;
   std::optional<CollectionInfo> collectionInfo_;
};

}  // namespace KivTobrin
