// A reporter for the mutation run (stryker.config.js): the run fails at its first failing test,
// which is all a mutant's verdict needs, and says nothing else.
export default async function* bail(source) {
  for await (const event of source) {
    if (event.type === 'test:fail') {
      process.stderr.write(`failed: ${event.data.name}\n`);
      process.exit(1);
    }
  }
  yield 'no test failed\n';
}
