#include "invert/plan_exchange.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace orvanta::invert {
namespace {

// Values are copied as their bytes: every process runs the same build on the same kind of
// machine, which mpirun's use here presumes anyway.
class Writer {
 public:
  template <typename T>
    requires std::is_trivially_copyable_v<T>
  void put(const T& value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof(T));
  }
  void put(const std::string& text) {
    put(text.size());
    bytes_ += text;
  }
  template <typename T>
  void put(const std::vector<T>& values) {
    put(values.size());
    bytes_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  template <typename T>
    requires std::is_trivially_copyable_v<T>
  void get(T& value) {
    std::memcpy(&value, take(sizeof(T)), sizeof(T));
  }
  void get(std::string& text) {
    std::size_t n = 0;
    get(n);
    text.assign(take(n), n);
  }
  template <typename T>
  void get(std::vector<T>& values) {
    std::size_t n = 0;
    get(n);
    if (n > bytes_.size() / sizeof(T)) throw std::runtime_error("the plan's bytes are cut short");
    values.resize(n);
    std::memcpy(values.data(), take(n * sizeof(T)), n * sizeof(T));
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
  const char* take(std::size_t n) {
    if (n > bytes_.size() - at_) throw std::runtime_error("the plan's bytes are cut short");
    const char* p = bytes_.data() + at_;
    at_ += n;
    return p;
  }
};

// One list of fields for both directions.
template <typename Io, typename Plan>
void fields(Io& io, Plan& p) {
  auto& s = p.settings;
  io(p.survey.stations, p.survey.projection, p.mesh.x0, p.mesh.y0, p.mesh.z0, p.mesh.dx,
     p.mesh.dy, p.mesh.dz, p.mesh_origin);
  io(s.lower, s.upper, s.reference, s.reference_model, s.alpha_s, s.alpha_x, s.alpha_y,
     s.alpha_z, s.weighting, s.depth_exponent, s.p_s, s.p_x, s.p_y, s.p_z, s.chi2_target,
     s.fixed_beta, s.max_iterations, s.storage, s.accuracy, s.byte_limit, s.threads);
  io(p.storage.storage, p.storage.accuracy, p.storage.bytes, p.storage.allowed, p.storage.reason,
     p.memory_available);
}

}  // namespace

std::string pack_plan(const RunPlan& plan) {
  Writer w;
  auto io = [&](const auto&... values) { (w.put(values), ...); };
  fields(io, plan);
  w.put(plan.out.string());
  return w.take();
}

RunPlan unpack_plan(const std::string& bytes) {
  Reader r(bytes);
  RunPlan plan;
  auto io = [&](auto&... values) { (r.get(values), ...); };
  fields(io, plan);
  std::string out;
  r.get(out);
  plan.out = out;
  if (!r.done()) throw std::runtime_error("the plan's bytes run on past its end");
  return plan;
}

}  // namespace orvanta::invert
