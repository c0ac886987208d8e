import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { loadBuildSettings, loadSharedFacts } from './build-settings.ts';

export default defineConfig({
  base: './',
  plugins: [react()],
  define: {
    __CANTORA_SETTINGS__: JSON.stringify(loadBuildSettings()),
    __CANTORA_FACTS__: JSON.stringify(loadSharedFacts()),
  },
  build: {
    outDir: 'dist',
    assetsInlineLimit: 0,
    sourcemap: false,
    // One bundle is right for a document served from the executable itself.
    chunkSizeWarningLimit: 4096,
  },
  server: { host: '127.0.0.1' },
  preview: { host: '127.0.0.1', port: Number(process.env.PREVIEW_PORT ?? 4173) },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    restoreMocks: true,
  },
});
