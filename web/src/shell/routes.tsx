import { Navigate, type RouteObject } from 'react-router'
import { SignInPage } from '../account/SignInPage'
import { AppLayout } from './AppLayout'
import { lazyPage } from './lazy-page'
import { PendingPage } from './PendingPage'
import { RouteGuard } from './RouteGuard'

// Every page beyond the sign-in and the shell is its own chunk, loaded when first shown.
const RegisterPage = lazyPage(() => import('../account/RegisterPage').then((module) => module.RegisterPage))
const OnboardingPage = lazyPage(() => import('../account/OnboardingPage').then((module) => module.OnboardingPage))
const ChatPage = lazyPage(() => import('../conversations/ChatPage').then((module) => module.ChatPage))
const SessionsPage = lazyPage(() => import('../conversations/SessionsPage').then((module) => module.SessionsPage))
const AiFeedPage = lazyPage(() => import('../insights/AiFeedPage').then((module) => module.AiFeedPage))

/**
 * The route table. Every signed-in page is a child of one guard and one layout, so both stay
 * mounted while the user moves between those pages. Unknown paths land on "/" without leaving a
 * history entry behind.
 */
export const appRoutes: RouteObject[] = [
  { path: '/auth', element: <SignInPage /> },
  { path: '/register', element: <RegisterPage /> },
  { path: '/onboarding', element: <OnboardingPage /> },
  {
    element: <RouteGuard />,
    children: [
      {
        element: <AppLayout />,
        children: [
          { path: '/', element: <ChatPage /> },
          { path: '/ask', element: <ChatPage /> },
          { path: '/c/:id', element: <ChatPage /> },
          { path: '/feed', element: <AiFeedPage /> },
          { path: '/ai-feed', element: <AiFeedPage /> },
          { path: '/sessions', element: <SessionsPage /> },
          { path: '/data', element: <PendingPage title="Data" /> },
          { path: '/integrations', element: <PendingPage title="Integrations" /> },
          { path: '/knowledge', element: <PendingPage title="Knowledge" /> },
          { path: '/reports', element: <PendingPage title="Reports" /> },
          { path: '/settings', element: <PendingPage title="Settings" /> },
        ],
      },
    ],
  },
  { path: '*', element: <Navigate to="/" replace /> },
]
