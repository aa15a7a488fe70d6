/*
 * Holds the hashing, writing and reading shared by the three OutputKey types, working on the key's
 * parts so that it is compiled once. text and read mirror each other piece by piece, so a change
 * to either needs the same change in the other.
 */
#include "Qos/MapStatus/OutputKey.h"

#include "platform/Kiv/KeyText.h"

namespace Qos::Agent::MapStatus::KeySupport {

namespace {

unsigned mix(unsigned seed, std::size_t h) {
   return seed ^ (static_cast<unsigned>(h) + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

void sized(std::string& out, std::string const& s) {
   // The length counts bytes: eth1 is written as 4:eth1.
   out += std::to_string(s.size());
   out += ':';
   out += s;
}

bool flag(Kiv::CharRange& in) {
   if (in.take("1")) return true;
   in.expect("0");
   return false;
}

}  // namespace

unsigned hash(unsigned seed, QosLib::QosMap const& k0, Pelko::String const& k1, bool k0Valid,
              bool k1Valid) {
   seed = mix(seed, k0.hash(0));
   seed = mix(seed, std::hash<std::string>()(k1));
   // The flags take part in equality, so they are mixed in too.
   seed = mix(seed, k0Valid ? 1u : 0u);
   return mix(seed, k1Valid ? 1u : 0u);
}

std::string text(char const* typeName, QosLib::QosMap const& k0, Pelko::String const& k1,
                 bool k0Valid, bool k1Valid) {
   std::string out = typeName;
   out += '(';
   sized(out, QosLib::kivKeyToText(k0));
   out += ',';
   sized(out, k1);
   out += k0Valid ? ",1" : ",0";
   out += k1Valid ? ",1)" : ",0)";
   return out;
}

void read(Kiv::CharRange& in, char const* typeName, QosLib::QosMap& k0, Pelko::String& k1,
          bool& k0Valid, bool& k1Valid) {
   in.expect(typeName);
   in.expect("(");
   QosLib::QosMap map;
   QosLib::kivKeyFromText(std::string(in.takeSized()), map);
   in.expect(",");
   std::string name(in.takeSized());
   in.expect(",");
   bool const mapValid = flag(in);
   in.expect(",");
   bool const nameValid = flag(in);
   in.expect(")");
   // Assigned after the last piece is taken, so a read left early by an exception leaves the
   // caller's key unchanged.
   k0 = std::move(map);
   k1 = std::move(name);
   k0Valid = mapValid;
   k1Valid = nameValid;
}

}  // namespace Qos::Agent::MapStatus::KeySupport
