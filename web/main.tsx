import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './bar/App';
import { applyPageAttributes } from './core/theme/pageAttributes';
import './styles.css';

// Before the first render: the platform's tweaks and the signed-out user's font size.
applyPageAttributes();

createRoot(document.getElementById('root')!).render(
    <StrictMode>
        <App />
    </StrictMode>,
);
