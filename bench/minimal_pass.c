/* The yardstick for bench/pass_cost.sh: the least a C program does for the same passes of layout
 * "i" with tyre "0" as tirvo, with the C library's own reading and %g: the same questions, the
 * same listing and table, a flush at each of the same 69 places a pass. No start screen, no checks,
 * plain double arithmetic. Usage: minimal_pass < answers */
#include <stdio.h>

static void line_end(void) {
  putchar('\n');
  fflush(stdout);
}

static void ask(const char *question) {
  fputs(question, stdout);
  fflush(stdout);
}

int main(void) {
  static const char *const names[] = {"Prima", "Seconda", "Terza", "Quarta", "Quarta corta"};
  static const double constants[] = {5.8, 27.0 / 7.0, 25.0 / 9.0, 23.0 / 11.0, 7.0 / 3.0};
  static const int widths[] = {10, 10, 10, 10, 14};
  const double tyre_factor = 0.0758;
  char go_on = 's';
  while (go_on == 's') {
    double pinion, bell;
    char layout, tyre;
    line_end();
    line_end();
    ask("Inserisci il numero dei denti del pignoncino: ");
    if (scanf("%lf", &pinion) != 1) return 1;
    line_end();
    ask("Inserisci il numero dei denti della campana: ");
    if (scanf("%lf", &bell) != 1) return 1;
    line_end();
    ask("Il cambio e' a 3 marce [3], 4 marce [4] o con quarta corta [c]? ");
    if (scanf(" %c", &layout) != 1) return 1;
    line_end();
    line_end();
    ask("Vuoi calcolare la velocit\xE0 per pneumatici 3.00-10'' [0] oppure per 3.50-10'' [5]? ");
    if (scanf(" %c", &tyre) != 1) return 1;
    line_end();

    double speed_factors[5];
    printf("Hai scelto la primaria %g/%g. ", pinion, bell);
    line_end();
    fputs("Ecco i rapporti delle singole marce: ", stdout);
    line_end();
    for (int g = 0; g < 5; ++g) {
      const double ratio = bell / pinion * constants[g];
      speed_factors[g] = tyre_factor / ratio;
      printf("%s: %4g", names[g], ratio);
      line_end();
    }
    line_end();

    line_end();
    printf("%18s%10s%10s%10s%16s", "Prima", "Seconda", "Terza", "Quarta", "Quarta corta \n");
    line_end();
    for (int rpm = 1000; rpm <= 12000; rpm += 500) {
      printf("%6d: ", rpm);
      for (int g = 0; g < 5; ++g) printf("%*.3g", widths[g], rpm * speed_factors[g]);
      line_end();
      line_end();
    }

    ask("Vuoi calcolare le velocita' di altri rapporti? (premere [s] per continuare) ");
    if (scanf(" %c", &go_on) != 1) return 1;
    line_end();
  }
  return 0;
}
