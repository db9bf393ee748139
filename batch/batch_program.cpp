#include "batch/batch_program.h"

#include <istream>
#include <ostream>

#include "batch/batch_inversion.h"
#include "batch/batch_output.h"
#include "batch/observations.h"
#include "io/failure.h"
#include "io/number.h"

namespace orvanta::batch {
namespace {

constexpr const char* kUsage =
    "uso: orvanta_batch [ARQUIVO.xyz]\n"
    "\n"
    "Inverte as estações de gravidade de ARQUIVO.xyz (x e y em km, valor em mGal por linha)\n"
    "para as densidades (kg/m^3) de 5 x 10 x 3 cubos de aresta 8 km a partir da origem.\n"
    "Sem ARQUIVO, o nome é pedido na entrada padrão. Os resultados vão para sale_teorica.xyz\n"
    "(campo calculado nas estações) e cubos.xyz (centro e densidade de cada cubo) na pasta\n"
    "atual.\n";

std::string trim_trailing_blanks(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// Longer than any path Linux opens (PATH_MAX): endless input without a line end stops here.
constexpr std::size_t kMaxNameLength = 4096;

enum class Answer { name, input_ended, too_long };

// The file name answered on the input: its first line, or what precedes the end of the input.
Answer read_answer(std::istream& in, std::string& name) {
  bool any = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    any = true;
    if (c == '\n') break;
    if (name.size() == kMaxNameLength) return Answer::too_long;
    name.push_back(static_cast<char>(c));
  }
  return any ? Answer::name : Answer::input_ended;
}

}  // namespace

int run_batch_program(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                      std::ostream& err, const std::filesystem::path& output_folder) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.size() > 1) {
    err << "orvanta_batch: argumentos demais\n" << kUsage;
    return 2;
  }

  recover_abandoned_results(output_folder);
  std::string name;
  if (args.empty()) {
    out << " Nome do arquivo com dados grav. ?\n" << std::flush;
    switch (read_answer(in, name)) {
      case Answer::input_ended:
        err << "orvanta_batch: a entrada terminou antes do nome do arquivo de dados\n";
        return 1;
      case Answer::too_long:
        err << "orvanta_batch: nome de arquivo com mais de " << kMaxNameLength
            << " caracteres: " << io::quoted_excerpt(name) << '\n';
        return 1;
      case Answer::name:
        break;
    }
    name = trim_trailing_blanks(name);
  } else {
    name = args[0];
  }

  const ObservationFile file = read_observations(name);
  if (!file.error.empty()) {
    err << "orvanta_batch: " << file.error << '\n';
    return 1;
  }
  if (file.stations.empty()) {
    out << " erro na formacao dos parametros\n";
    err << "orvanta_batch: nenhuma estação (x, y, valor) no arquivo \"" << name << "\"\n";
    return 1;
  }
  out << " numero de parametros= " << kBatchGrid.cube_count() << " correto\n";

  const BatchResult result = invert_batch(file.stations, [&](int it, double error) {
    out << " erro=  " << it << ' ' << io::shortest_text(error) << '\n';
  });
  if (result.stop.rule == inversion::StopRule::exact_fit)
    out << " ajuste exato: iteracoes encerradas em " << result.stop.iterations << '\n';

  const std::string failure = write_results(output_folder, file.stations, result);
  if (!failure.empty()) {
    err << "orvanta_batch: " << failure << '\n';
    return 1;
  }
  return 0;
}

}  // namespace orvanta::batch
