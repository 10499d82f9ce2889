// Entry: shim, store, router and cache, theme, render, in that order.
import './app/boot';
import './styles/index.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { useAppStore } from './store/appStore';
import { ToastProvider } from './store/toast';
import { appRouter } from './app/appRouter';
import { queryClient } from './app/queryClient';
import { AppRoot } from './app/AppRoot';
import { preApplyTheme } from './app/theme';

// Touch the long-lived objects so their creation order is explicit.
void useAppStore;
void appRouter;
void queryClient;

preApplyTheme();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <ToastProvider>
        <AppRoot />
      </ToastProvider>
    </StrictMode>,
  );
}
