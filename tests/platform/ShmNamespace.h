#pragma once
// A namespace of shared-memory tables of one test's own: a name no other
// test or run uses, and on the way out every table under it forgotten by
// the process's mount layers and removed from shared memory.
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/KivSharedMem/EntityManager.h"

namespace QosTest {

class ShmNamespace {
public:
   ShmNamespace() : name_(fresh()) {}
   ~ShmNamespace() { removeAll(); }
   ShmNamespace(ShmNamespace const&) = delete;
   ShmNamespace& operator=(ShmNamespace const&) = delete;

   std::string const& name() const { return name_; }
   // "/<namespace>@<path with ':'>", the name the tables use.
   std::string shmName(std::string const& path) const {
      std::string out = "/" + name_ + "@";
      for (char c : path) out += c == '/' ? ':' : c;
      return out;
   }
   // The shared-memory objects under the namespace, as paths, sorted.
   std::vector<std::string> objects() const {
      std::vector<std::string> out;
      std::string const start = name_ + "@";
      if (DIR* d = ::opendir("/dev/shm")) {
         while (dirent const* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n.rfind(start, 0) != 0) continue;
            n.erase(0, start.size());
            for (char& c : n)
               if (c == ':') c = '/';
            out.push_back(n);
         }
         ::closedir(d);
      }
      std::sort(out.begin(), out.end());
      return out;
   }
   void removeAll() const {
      for (bool local : {false, true})
         KivSharedMem::EntityManager::getEntityManager(name_, local)->doUnmountAll(false);
      for (auto const& path : objects()) ::shm_unlink(shmName(path).c_str());
   }

private:
   static std::string fresh() {
      static std::atomic<unsigned> n{0};
      return "qostest" + std::to_string(::getpid()) + "x" + std::to_string(n++);
   }

   std::string name_;
};

}  // namespace QosTest
