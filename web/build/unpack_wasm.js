// Joined to the program's glue (em++ --pre-js): the WebAssembly travels inside tirvo.js deflated,
// as base64 of its zlib-framed bytes, which web/build/pack_wasm.js writes in place of the
// placeholder below once the program is linked. The browser's DecompressionStream unpacks it
// and the WebAssembly compiles as it streams out, so the page still reads one classic script and
// fetches nothing (a page opened from disk may not).
Module['instantiateWasm'] = function (imports, receive) {
  var text = atob('@TIRVO_WASM_DEFLATED@');
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  var unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  var headers = { 'Content-Type': 'application/wasm' };
  WebAssembly.instantiateStreaming(new Response(unpacked, { headers: headers }), imports).then(
    function (result) {
      receive(result.instance, result.module);
    },
    abort,
  );
  return {};
};
